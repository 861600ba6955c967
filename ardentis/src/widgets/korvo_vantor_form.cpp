// The form, in the order a user meets it:
//   build/refresh/retranslate  the three blocks, redrawn when busy, the form
//                              parameters or the language change;
//   folder and options         choose the output file, set the two options;
//   open and drop              take files: the items go to an Intake
//                              (intake/intake.h), which judges them and
//                              orders the lines; its batch runs on a worker
//                              thread (intake/intake_batch.h), the form hands
//                              the record to the form parameters and shows
//                              its answer in a snack bar, the next open or
//                              drop takes it down;
//   window close               during a run: ask, stop, wait for its end;
//                              then cancel renders, hand the page images
//                              over to be deleted, destroy.
#include "widgets/korvo_vantor_form.h"

#include <QCborMap>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <filesystem>

#include "intake/intake.h"
#include "intake/intake_batch.h"
#include "page_images/page_image_failure.h"
#include "page_images/page_image_folder.h"
#include "page_images/page_image_job.h"
#include "pkg_application_scaffold/rv_snack_bars.h"
#include "pkg_core/exception_text.h"
#include "pkg_core/logging.h"
#include "pkg_core_ui/color_extension.h"
#include "pkg_core_ui/i_application.h"
#include "pkg_core_ui/rv_files_picker.h"
#include "pkg_core_ui/rv_localizations.h"
#include "pkg_core_ui/rv_preferences.h"
#include "pkg_icons/rv_icon.h"
#include "pkg_simple_runner/run_events.h"
#include "pkg_simple_runner/run_status_providers.h"
#include "pkg_simple_runner/rv_event_bus.h"
#include "pkg_simple_runner/simple_runner_page_controller.h"
#include "pkg_state_management/rv_consumer.h"
#include "pkg_state_management/rv_provider.h"
#include "pkg_themes/rv_theme_scope.h"
#include "pkg_themes/rv_theme_style.h"
#include "pkg_widgets/rv_border_container.h"
#include "pkg_widgets/rv_check_box.h"
#include "pkg_widgets/rv_filled_button.h"
#include "pkg_widgets/rv_focus_ring.h"
#include "pkg_widgets/rv_log_viewer_model.h"
#include "pkg_widgets/rv_single_directory_selector.h"
#include "platform_engine/channels.h"
#include "providers/korvo_vantor_form_parameters_provider.h"
#include "providers/korvo_vantor_text_delegate.h"
#include "widgets/folder_opener_reason.h"
#include "widgets/folder_watch.h"
#include "worker/korvo_vantor_worker_parameters.h"

namespace ardentis {
namespace {

namespace ch = platform_engine::channels;
namespace wm = ch::window_manager;
using pkg_core::describe;
using pkg_core::ErrorSeverity;
using pkg_state_management::RVProvider;

const pkg_core::Logger& log() {
  static const pkg_core::Logger logger("KorvoVantorForm");
  return logger;
}

// Runs `body`; a failure is logged instead of leaving through the event loop.
template <class F>
void guarded(const char* where, F&& body) {
  try {
    body();
  } catch (...) {
    log().severe(std::string(where) + " failed", describe(std::current_exception()));
  }
}

// A path as the platform gave it; only a "file:" address is turned into one.
QString localPath(const QString& given) {
  if (given.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
    const QString path = QUrl(given).toLocalFile();
    if (!path.isEmpty()) return path;
  }
  return given;
}

// A dropped item the drop area refused, for the texts to word.
LeftOutReason dropRefusalOf(const pkg_core_ui::RVDropSkipped& skipped) {
  using Kind = LeftOutKind;
  switch (skipped.kind) {
    case pkg_core_ui::RVDropSkipKind::notLocalFile:
      return Kind::notALocalFile;
    case pkg_core_ui::RVDropSkipKind::notAFile:
      return Kind::notAFile;
    case pkg_core_ui::RVDropSkipKind::contentNotDelivered:
      return Kind::contentNotDelivered;
    case pkg_core_ui::RVDropSkipKind::contentUnreadable:
      return Kind::contentUnreadable;
    case pkg_core_ui::RVDropSkipKind::failed:
      break;
  }
  return LeftOutReason(Kind::dropFailed, skipped.reason.toStdString());
}

std::optional<QString> folderOf(const std::optional<std::string>& file) {
  if (!file) return std::nullopt;
  return QString::fromStdString(std::filesystem::path(*file).parent_path().string());
}

class ClickableLabel : public QLabel {
 public:
  ClickableLabel(std::function<void()> onClick, QWidget* parent)
      : QLabel(parent), onClick_(std::move(onClick)) {
    setTextFormat(Qt::PlainText);
  }
  void setActive(bool active) { setCursor(active ? Qt::PointingHandCursor : Qt::ForbiddenCursor); }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The option handlers check busy themselves: the cursor may lag one turn.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
      guarded("Option label", onClick_);
    }
    QLabel::mouseReleaseEvent(event);
  }

 private:
  std::function<void()> onClick_;
};

}  // namespace

// The blue panel of the drop zone: a click, or Enter or Space while it has
// the focus, opens the file dialog.
class KorvoVantorForm::DropZone : public QWidget {
 public:
  explicit DropZone(KorvoVantorForm& form) : form_(form) {
    setMinimumHeight(120);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    icon_ = new pkg_icons::RVIcon(pkg_icons::RVIcons::cloudUpload, QColor(Qt::white), 24, this);
    text_ = new QLabel(this);
    text_->setTextFormat(Qt::PlainText);
    text_->setAlignment(Qt::AlignCenter);
    QFont font = text_->font();
    font.setPixelSize(16);
    font.setWeight(QFont::Medium);
    text_->setFont(font);
    layout->addWidget(icon_, 0, Qt::AlignHCenter);
    layout->addWidget(text_, 0, Qt::AlignHCenter);
  }
  QLabel* text() const { return text_; }
  void setLook(bool hover, bool active) {
    hover_ = hover;
    active_ = active;
    // Nearly opaque even at rest: white at 40 % on the blue panel was hard to read.
    QColor fore(Qt::white);
    if (!hover) fore.setAlphaF(0.9);
    // Taking no drops (busy): greyed on a dimmed panel, as a disabled button.
    if (!active) fore = dimmed(kDisabledContent);
    icon_->setColor(fore);
    QPalette palette = text_->palette();
    palette.setColor(QPalette::WindowText, fore);
    text_->setPalette(palette);
    setCursor(active ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Files dragged over it: a deeper blue inside a dashed white outline, so
    // the zone plainly answers the drag.
    QColor fill = hover_ ? QColor(QRgb(kDropZoneColor)).darker(125) : QColor(QRgb(kDropZoneColor));
    if (!active_) fill = dimmed(kDisabledPanel);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    painter.fillPath(path, fill);
    if (hover_) {
      QPen outline(Qt::white, 2, Qt::DashLine);
      outline.setDashPattern({4, 3});
      painter.setPen(outline);
      painter.setBrush(Qt::NoBrush);
      painter.drawRoundedRect(QRectF(rect()).adjusted(5, 5, -5, -5), 7, 7);
    }
    if (hasFocus()) {
      const QColor under = active_ ? fill : palette().color(QPalette::Window);
      pkg_widgets::paintFocusRing(painter, QRectF(rect()), kRadius,
                                  pkg_core_ui::ColorExtension::mostContrastingBlackOrWhite(under));
    }
  }
  void keyPressEvent(QKeyEvent* event) override {
    switch (event->key()) {
      case Qt::Key_Space:
      case Qt::Key_Return:
      case Qt::Key_Enter:
        // Like a click: onOpenFiles turns it down while busy.
        if (!event->isAutoRepeat()) form_.onOpenFiles();
        return;
      default:
        QWidget::keyPressEvent(event);
    }
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // onOpenFiles checks busy itself: the look may lag one turn behind.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
      form_.onOpenFiles();
    }
    QWidget::mouseReleaseEvent(event);
  }

 private:
  static constexpr double kRadius = 10;
  // The theme's text colour at these strengths: a disabled control's panel
  // and its content.
  static constexpr double kDisabledPanel = 0.12;
  static constexpr double kDisabledContent = 0.38;

  QColor dimmed(double alpha) const {
    QColor color = pkg_themes::toQColor(pkg_themes::RVThemeScope::of(this)->colorScheme.onSurface);
    color.setAlphaF(alpha);
    return color;
  }

  KorvoVantorForm& form_;
  pkg_icons::RVIcon* icon_ = nullptr;
  QLabel* text_ = nullptr;
  bool hover_ = false;
  bool active_ = true;
};

KorvoVantorForm::KorvoVantorForm(QWidget* parent)
    : QWidget(parent),
      cancel_(std::make_shared<std::atomic<bool>>(false)),
      receiver_(std::make_shared<IntakeReceiver>(this)) {
  // One batch at a time; makePageImages spreads its pages over the cores.
  renders_.setMaxThreadCount(1);
  bus_ = RVProvider<pkg_simple_runner::RVEventBus>::maybeOf(this);
  busyProvider_ = RVProvider<pkg_simple_runner::BusyProvider>::sharedOf(this);
  parameters_ = RVProvider<KorvoVantorFormParametersProvider>::sharedOf(this);
  if (!parameters_)
    throw std::runtime_error("Provider KorvoVantorFormParametersProvider not found.");
  // Ready before the first files come: a helper's start costs several pages.
  // The page-image folder is made here; when it cannot be (a full disk), the
  // window says so once it is up, and each drop tries again.
  try {
    warmPageImageHelpers(parameters_->pageImageFolder(), parameters_->pageImageHelpers());
  } catch (...) {
    QTimer::singleShot(0, this, [this, failure = std::current_exception()] {
      guarded("Telling of the page-image folder", [&] { tellStartFailure(failure); });
    });
  }
  runControl_ = RVProvider<pkg_simple_runner::RunControlProvider>::sharedOf(this);
  if (runControl_) {
    runControlListener_ = runControl_->addListener([this] {
      if (!closeAfterRun_ || runControl_->running()) return;
      // Not from inside the runner's notification: the window goes next.
      QTimer::singleShot(0, this, [this] { closeNow(); });
    });
  }
  // The output folder removed, renamed away (or a folder above it) or made
  // again outside the program turns the button off or on at once.
  folderWatch_ = new FolderWatch(this);
  connect(folderWatch_, &FolderWatch::existsChanged, this, [this](bool exists) {
    guarded("Watching the output folder", [&] {
      if (exists == openFolder_->disabled()) refresh();
    });
  });
  build();
  new pkg_state_management::RVConsumer<pkg_simple_runner::BusyProvider,
                                       KorvoVantorFormParametersProvider>(
      this,
      [this](pkg_simple_runner::BusyProvider&, KorvoVantorFormParametersProvider&) { refresh(); });
  pkg_core_ui::RVLocalizations::watch(this, [this] { retranslate(); });

  // The window's close button only reports the close from now on, so the
  // page images are deleted before the window goes.
  pkg_simple_runner::RVWindowManager::instance().addListener(this);
  platform_engine::Messenger::instance().invokeMethod(
      QString::fromLatin1(ch::kWindowManager), QString::fromLatin1(wm::kSetPreventClose),
      QCborMap{{QString::fromLatin1(wm::kIsPreventCloseArg), true}},
      [](const platform_engine::MethodResult& result) {
        if (!result.isSuccess()) {
          log().warning("Prevent close failed: " + result.toString().toStdString());
        }
      });
}

KorvoVantorForm::~KorvoVantorForm() {
  receiver_->close();
  if (runControl_) runControl_->removeListener(runControlListener_);
  cancel_->store(true);
  renders_.waitForDone();
  pkg_simple_runner::RVWindowManager::instance().removeListener(this);
  if (intake_) parameters_->deleteImages(intake_->written());
}

void KorvoVantorForm::build() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  pkg_widgets::RVFilledButton::Params button;
  button.onPressed = [this] { onOpenOutputFolder(); };
  button.icon = pkg_icons::RVIcons::folderCheck;
  button.tooltip = [this] {
    const auto* texts = pkg_core_ui::RVLocalizations::maybeOf<KorvoVantorText>(this);
    return texts ? QString::fromStdString(texts->openOutputFolder()) : QString();
  };
  button.color = QColor(QRgb(kOpenFolderColor));
  button.padding = 8;
  openFolder_ = new pkg_widgets::RVFilledButton(std::move(button), nullptr);
  selector_ = new pkg_widgets::RVSingleDirectorySelector(selectorParams(), this);
  selector_->setObjectName(QStringLiteral("outputFolder"));
  selector_->folderButton()->setObjectName(QStringLiteral("chooseOutputFolder"));
  openFolder_->setObjectName(QStringLiteral("openOutputFolder"));
  column->addWidget(selector_);

  auto* row = new QWidget;
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(8, 8, 8, 8);
  rowLayout->setSpacing(8);
  duplicateBox_ = new pkg_widgets::RVCheckBox(
      parameters_->duplicatePerPage(), [this](bool value) { onDuplicatePerPage(value); }, row);
  duplicateLabel_ =
      new ClickableLabel([this] { onDuplicatePerPage(!parameters_->duplicatePerPage()); }, row);
  perFileBox_ = new pkg_widgets::RVCheckBox(
      parameters_->outputPerFile(), [this](bool value) { onOutputPerFile(value); }, row);
  perFileLabel_ =
      new ClickableLabel([this] { onOutputPerFile(!parameters_->outputPerFile()); }, row);
  duplicateBox_->setObjectName(QStringLiteral("duplicatePerPage"));
  perFileBox_->setObjectName(QStringLiteral("outputPerFile"));
  rowLayout->addWidget(duplicateBox_);
  rowLayout->addWidget(duplicateLabel_);
  rowLayout->addSpacing(24);
  rowLayout->addWidget(perFileBox_);
  rowLayout->addWidget(perFileLabel_);
  rowLayout->addStretch(1);
  options_ = new pkg_widgets::RVBorderContainer(QString(), row, false, this);
  options_->setObjectName(QStringLiteral("options"));
  column->addWidget(options_);

  dropZone_ = new DropZone(*this);
  dropZone_->setObjectName(QStringLiteral("dropZone"));
  dropText_ = dropZone_->text();
  dropArea_ = new pkg_core_ui::RVDragAndDrop(
      dropZone_,
      [this](std::vector<pkg_core_ui::RVPlatformFile> files) { onDragDone(std::move(files)); },
      [this] { onDragEntered(); }, [this] { onDragExited(); }, false, this);
  dropArea_->setOnDragSkipped([this](std::vector<pkg_core_ui::RVDropSkipped> skipped) {
    for (auto& item : skipped) skipped_.push_back(std::move(item));
  });
  column->addWidget(dropArea_, 1);
}

pkg_widgets::RVSingleDirectorySelector::Params KorvoVantorForm::selectorParams() {
  pkg_widgets::RVSingleDirectorySelector::Params params;
  if (const auto* texts = pkg_core_ui::RVLocalizations::maybeOf<KorvoVantorText>(this)) {
    params.label = QString::fromStdString(texts->outputFolder());
    params.hint = QString::fromStdString(texts->selectOutputFolder());
  }
  params.disabled = busy();
  params.cookieKey = kFolderCookieKey;
  params.onSelected = [this](const QString& folder) { onOutputDirectorySelected(folder); };
  params.directory = folderOf(parameters_->file());
  params.trailing = openFolder_;
  return params;
}

void KorvoVantorForm::retranslate() {
  const auto* texts = pkg_core_ui::RVLocalizations::maybeOf<KorvoVantorText>(this);
  if (texts == nullptr) return;
  selector_->setParams(selectorParams());
  openFolder_->rebuild();
  options_->setLabel(QString::fromStdString(texts->options()));
  duplicateLabel_->setText(QString::fromStdString(texts->duplicatePerPage()));
  perFileLabel_->setText(QString::fromStdString(texts->outputPerFile()));
  // The zone always asks for the plural form: "Drop files here, or click to select".
  dropText_->setText(QString::fromStdString(texts->dropFileHere(2)));
}

void KorvoVantorForm::refresh() {
  const bool isBusy = busy();
  const std::optional<QString> folder = folderOf(parameters_->file());
  selector_->setDisabled(isBusy);
  if (folder) selector_->setDirectory(folder);
  const bool folderExists = folder && QFileInfo(*folder).isDir();
  openFolder_->setDisabled(!folderExists);
  folderWatch_->follow(folder);
  options_->setDisabled(isBusy);
  duplicateBox_->setValue(parameters_->duplicatePerPage());
  perFileBox_->setValue(parameters_->outputPerFile());
  static_cast<ClickableLabel*>(duplicateLabel_)->setActive(!isBusy);
  static_cast<ClickableLabel*>(perFileLabel_)->setActive(!isBusy);
  dropArea_->setDropDisabled(isBusy);
  dropZone_->setLook(dragHover_, !isBusy);
}

QWidget* KorvoVantorForm::dropZone() const { return dropZone_; }

KorvoVantorFormParametersProvider& KorvoVantorForm::parameters() const { return *parameters_; }

bool KorvoVantorForm::busy() const { return busyProvider_ && busyProvider_->busy(); }

void KorvoVantorForm::fire(const std::string& message, ErrorSeverity severity) {
  if (bus_) bus_->fire(pkg_simple_runner::FormInfoEvent{message, severity});
}

void KorvoVantorForm::fireProgress(int current, int total) {
  if (bus_) bus_->fire(pkg_simple_runner::ProgressEvent{current, total, false});
}

// --- folder and options ---------------------------------------------------

void KorvoVantorForm::onOutputDirectorySelected(const QString& folder) {
  guarded("Choosing the output folder", [&] {
    const std::filesystem::path file =
        std::filesystem::path(folder.toStdString()) / kOutputFileName;
    parameters().chooseFile(file.lexically_normal().string());
    parameters().doValidate(this);
  });
}

void KorvoVantorForm::onDuplicatePerPage(std::optional<bool> value) {
  if (busy()) return;
  guarded("Duplicate per page", [&] {
    parameters().setDuplicatePerPage(value.value_or(false));
    parameters().doValidate(this);
  });
}

void KorvoVantorForm::onOutputPerFile(std::optional<bool> value) {
  if (busy()) return;
  guarded("Output per file", [&] {
    parameters().setOutputPerFile(value.value_or(false));
    parameters().doValidate(this);
  });
}

void KorvoVantorForm::onOpenOutputFolder() {
  const std::optional<QString> folder = folderOf(parameters().file());
  if (!folder) return;
  auto texts = korvoVantorTextSharedOf(this);
  if (!QFileInfo(*folder).isDir()) {
    // Removed since the button was last drawn: say why nothing opens.
    answer(texts->failedToOpenFolder(folder->toStdString(), texts->noLongerExists()),
           ErrorSeverity::error);
    refresh();
    return;
  }
  QPointer<KorvoVantorForm> self(this);
  platform_engine::Messenger::instance().invokeMethod(
      QString::fromLatin1(ch::kFolderOpener), QString::fromLatin1(ch::folder_opener::kOpenFolder),
      QCborMap{{QString::fromLatin1(ch::args::kPath), *folder}},
      [self, texts, folder = *folder](const platform_engine::MethodResult& result) {
        if (result.isSuccess() || !self) return;
        self->answer(
            texts->failedToOpenFolder(folder.toStdString(), folderOpenerReason(*texts, result)),
            ErrorSeverity::error);
      });
}

// --- open and drop ----------------------------------------------------------

void KorvoVantorForm::onOpenFiles() {
  if (busy() || taking() || closing_) return;
  picking_ = true;
  busyProvider_->setBusy(true);
  // Nothing chosen yet: the panel shows no full bar left from the last run.
  fireProgress(0, 0);
  QPointer<KorvoVantorForm> self(this);
  // The dialog starts where the last chosen file was, else at the output folder.
  pkg_core_ui::RVPreferences::getString(QString::fromLatin1(kInitialDirectoryKey))
      .then(this,
            [self](const std::optional<QString>& stored) {
              if (!self) return;
              std::optional<QString> start;
              if (stored && !stored->isEmpty() && QFileInfo(*stored).isDir()) start = stored;
              if (!start) start = folderOf(self->parameters().file());
              self->pick(start);
            })
      .onFailed(this, [self](const std::exception& e) {
        if (!self) return;
        log().warning(std::string("Reading \"initialDirectory\" failed: ") + e.what());
        self->pick(folderOf(self->parameters().file()));
      });
}

void KorvoVantorForm::pick(std::optional<QString> initialDirectory) {
  QPointer<KorvoVantorForm> self(this);
  std::shared_ptr<const KorvoVantorText> texts;
  try {
    texts = korvoVantorTextSharedOf(this);
  } catch (...) {
    log().severe("Open files failed", describe(std::current_exception()));
    endTaking();
    return;
  }
  pkg_core_ui::RVFilesPicker::pick({QStringLiteral("pdf")}, initialDirectory)
      .then(this,
            [self, texts](const pkg_core_ui::RVFilesPickerResult& picked) {
              if (!self) return;
              self->picking_ = false;
              if (picked.isEmpty() || self->closing_) {
                self->endTaking();
                return;
              }
              std::vector<IntakeItem> items = itemsOf(picked.files);
              // The next dialog starts in the folder of the first file chosen.
              const auto& first = items.front().path;
              if (first && QFileInfo(QString::fromStdString(*first)).isFile()) {
                pkg_core_ui::RVPreferences::set(
                    QString::fromLatin1(kInitialDirectoryKey),
                    QFileInfo(QString::fromStdString(*first)).absolutePath())
                    .onFailed([](const std::exception& e) {
                      log().severe("Storing \"initialDirectory\" failed", e.what());
                    });
              }
              self->take(std::move(items), {}, texts);
            })
      .onFailed(this, [self](const std::exception& e) {
        if (!self) return;
        self->picking_ = false;
        self->answer(e.what(), ErrorSeverity::error);
        self->endTaking();
      });
}

void KorvoVantorForm::onDragDone(std::vector<pkg_core_ui::RVPlatformFile> files) {
  std::vector<pkg_core_ui::RVDropSkipped> skipped = std::move(skipped_);
  skipped_.clear();
  if (closing_) return;
  std::shared_ptr<const KorvoVantorText> texts;
  try {
    texts = korvoVantorTextSharedOf(this);
  } catch (...) {
    log().severe("Drop failed", describe(std::current_exception()));
    return;
  }
  if (busy() || taking()) {
    // The area refuses drags while busy; a drop that slipped in is not taken.
    log().warning("A drop arrived while busy; it is not taken");
    return;
  }
  if (files.empty() && skipped.empty()) {
    // Told "copy", then handed nothing: the user learns that nothing came.
    answer(texts->dropHeldNoFile(), ErrorSeverity::warning);
    return;
  }
  busyProvider_->setBusy(true);
  std::vector<LeftOutFile> refused;
  for (const auto& item : skipped)
    refused.push_back({item.item.toStdString(), dropRefusalOf(item)});
  take(itemsOf(files), std::move(refused), texts);
}

std::vector<IntakeItem> KorvoVantorForm::itemsOf(
    const std::vector<pkg_core_ui::RVPlatformFile>& files) {
  std::vector<IntakeItem> items;
  for (const pkg_core_ui::RVPlatformFile& file : files) {
    items.push_back(
        {file.path ? std::optional<std::string>(localPath(*file.path).toStdString()) : std::nullopt,
         file.name.toStdString()});
  }
  return items;
}

void KorvoVantorForm::take(std::vector<IntakeItem> items, std::vector<LeftOutFile> refused,
                           std::shared_ptr<const KorvoVantorText> texts) {
  // The answer before goes with the log it closed.
  if (auto* host = pkg_application_scaffold::RVSnackBarHost::of(this)) host->clearSnackBars();
  if (bus_) bus_->fire(pkg_simple_runner::FormClearEvent{});
  IntakeCalls calls;
  calls.line = [this](const std::string& line, ErrorSeverity severity) { fire(line, severity); };
  calls.progress = [this](int done, int items) { fireProgress(done, items); };
  calls.pages = [this](int done, int pages) {
    if (bus_) bus_->fire(pkg_simple_runner::ProgressEvent{done, pages, true});
  };
  auto intake = std::make_shared<Intake>(std::move(items), std::move(texts), std::move(calls));
  intake_ = intake;
  try {
    intake->refusedByDrop(refused);
    render(intake);
  } catch (...) {
    abandon(intake, describe(std::current_exception()), {});
  }
}

void KorvoVantorForm::render(const std::shared_ptr<Intake>& intake) {
  IntakeBatchCalls calls;
  // The form closes the receiver before it goes, so `this` outlives every
  // answer that reaches it; it waits for the pages being made (the look and
  // a file's read in hand are let be), so the form parameters outlive `make`.
  calls.make = [parameters = std::weak_ptr(parameters_), cancel = cancel_, read = read_](
                   const std::vector<std::string>& files, const PageImageCalls& reports) {
    const auto held = parameters.lock();
    if (!held) return std::vector<PageImagesOfFile>();
    PageImageCalls made = reports;
    made.cancel = cancel.get();
    made.read = read;
    made.helpers = held->pageImageHelpers();
    return makePageImages(files, held->pageImageFolder(), *held->pageImageNames(), made);
  };
  calls.cancel = cancel_;
  calls.stat = stat_;
  calls.wanted = [this, intake] { return current(intake); };
  calls.failed = [this, intake](const std::string& why) { abandon(intake, why, {}); };
  calls.ended = [this, intake](const std::vector<PageImagesOfFile>& made,
                               const std::string& failure) { rendered(intake, made, failure); };
  startIntakeBatch(renders_, receiver_, intake, std::move(calls));
}

bool KorvoVantorForm::current(const std::shared_ptr<Intake>& intake) const {
  return intake == intake_ && !closing_;
}

void KorvoVantorForm::rendered(const std::shared_ptr<Intake>& intake,
                               const std::vector<PageImagesOfFile>& made,
                               const std::string& failure) {
  if (!current(intake)) {
    // Abandoned: its images go with it.
    if (parameters_) {
      parameters_->deleteImages(intake->written());
      parameters_->deleteImages(imagesOf(made));
    }
    return;
  }
  if (!failure.empty()) {
    abandon(intake, failure, made);
    return;
  }
  try {
    ended(intake, intake->end(made, parameters().taken().withImages()));
  } catch (...) {
    abandon(intake, describe(std::current_exception()), made);
  }
}

void KorvoVantorForm::abandon(const std::shared_ptr<Intake>& intake, const std::string& why,
                              const std::vector<PageImagesOfFile>& made) {
  log().severe("Taking files failed", why);
  const bool inSight = current(intake);
  ended(intake, intake->fail(why, made));
  if (inSight) showAnswer(why, ErrorSeverity::error);
}

void KorvoVantorForm::ended(const std::shared_ptr<Intake>& intake, IntakeEnd end) {
  if (!current(intake)) return;
  intake_.reset();
  if (end.record) parameters().setTaken(std::move(*end.record));
  parameters().deleteImages(std::move(end.unlisted));
  guarded("Validating the form", [&] { parameters().doValidate(this); });
  if (end.warning) showAnswer(*end.warning, ErrorSeverity::warning);
  endTaking();
}

void KorvoVantorForm::answer(const std::string& text, ErrorSeverity severity) {
  fire(text, severity);
  showAnswer(text, severity);
}

void KorvoVantorForm::showAnswer(const std::string& text, ErrorSeverity severity) {
  // The answer in sight, whatever the log shows: in the colour the log gives
  // its line, as the end of a run and a refused Start are shown.
  if (auto* host = pkg_application_scaffold::RVSnackBarHost::of(this)) {
    host->clearSnackBars();
    host->show(
        {QString::fromStdString(text), pkg_widgets::RVLogViewerModel::severityColor(severity),
         std::chrono::milliseconds(pkg_simple_runner::SimpleRunnerPageController::kSnackBarMs)});
  }
}

void KorvoVantorForm::endTaking() {
  intake_.reset();
  picking_ = false;
  if (busyProvider_) busyProvider_->setBusy(false);
  emit takingEnded();
}

void KorvoVantorForm::onDragEntered() {
  dragHover_ = true;
  dropZone_->setLook(true, !busy());
}

void KorvoVantorForm::onDragExited() {
  dragHover_ = false;
  dropZone_->setLook(false, !busy());
}

void KorvoVantorForm::tellStartFailure(const std::exception_ptr& failure) {
  const auto texts = korvoVantorTextSharedOf(this);
  std::string why;
  try {
    std::rethrow_exception(failure);
  } catch (const PageImageFailure& e) {
    why = texts->pageImageReason(e.problem());
  } catch (...) {
    why = describe(std::current_exception());
  }
  answer(texts->previewsCannotBeMade(why), ErrorSeverity::error);
}

// --- window close -----------------------------------------------------------

void KorvoVantorForm::onWindowClose() {
  QPointer<KorvoVantorForm> self(this);
  platform_engine::Messenger::instance().invokeMethod(
      QString::fromLatin1(ch::kWindowManager), QString::fromLatin1(wm::kIsPreventClose), {},
      [self](const platform_engine::MethodResult& result) {
        if (!self) return;
        if (result.isSuccess() && !result.value().toBool()) return;  // the window closes itself
        if (self->closeAfterRun_) return;  // already stopping; it closes at the end
        if (self->runControl_ && self->runControl_->running()) {
          guarded("Asking to stop the run", [&] { self->askToStop(); });
          return;
        }
        self->closeNow();
      });
}

void KorvoVantorForm::onWindowTerminate() {
  if (closing_ || closeAfterRun_) return;
  // Nobody is there to answer it.
  if (stopQuestion_) stopQuestion_->reject();
  if (runControl_ && runControl_->running()) {
    guarded("Stopping the run", [&] { stopAndClose(); });
    return;
  }
  closeNow();
}

QMessageBox* KorvoVantorForm::stopQuestion() const { return stopQuestion_; }

void KorvoVantorForm::askToStop() {
  if (stopQuestion_) {
    stopQuestion_->raise();
    stopQuestion_->activateWindow();
    return;
  }
  const auto texts = korvoVantorTextSharedOf(this);
  auto* question = new QMessageBox(
      QMessageBox::Question, QString::fromStdString(texts->stopRunTitle()),
      QString::fromStdString(texts->stopRunQuestion()), QMessageBox::NoButton, window());
  question->setObjectName(QStringLiteral("stopRunQuestion"));
  question->setTextFormat(Qt::PlainText);
  question->setAttribute(Qt::WA_DeleteOnClose);
  QPushButton* stop =
      question->addButton(QString::fromStdString(texts->stopRun()), QMessageBox::DestructiveRole);
  stop->setObjectName(QStringLiteral("stopRun"));
  QPushButton* keep =
      question->addButton(QString::fromStdString(texts->keepRunning()), QMessageBox::RejectRole);
  keep->setObjectName(QStringLiteral("keepRunning"));
  // Enter or Escape keep the run: losing it takes a deliberate click.
  question->setDefaultButton(keep);
  question->setEscapeButton(keep);
  QPointer<QPushButton> stopButton(stop);
  connect(question, &QMessageBox::finished, this, [this, question, stopButton] {
    if (stopButton && question->clickedButton() == stopButton) {
      guarded("Stopping the run", [&] { stopAndClose(); });
    }
  });
  stopQuestion_ = question;
  question->open();
}

void KorvoVantorForm::stopAndClose() {
  closeAfterRun_ = true;
  // The run may have ended while the question was open.
  if (!runControl_ || !runControl_->requestStop()) {
    closeNow();
    return;
  }
  // The listener closes the window once the run has ended and written its log.
}

void KorvoVantorForm::closeNow() {
  if (closing_) return;
  guarded("Cleaning up at close", [&] { cleanUp(); });
  platform_engine::Messenger::instance().invokeMethod(QString::fromLatin1(ch::kWindowManager),
                                                      QString::fromLatin1(wm::kDestroy));
}

void KorvoVantorForm::cleanUp() {
  closing_ = true;
  cancel_->store(true);
  // A look or a file's read still waiting for a slow share is not waited
  // for; the pages being made stop at the flag.
  receiver_->close();
  renders_.waitForDone();
  intake_.reset();
  if (busyProvider_) busyProvider_->setBusy(false);
  if (parameters_ && !parameters_->disposed()) parameters_->dispose();
  // Also the images of a batch cut short, which no list holds yet. Deleted
  // away from the window, which goes at once; all are gone before the
  // program ends (the form parameters wait for them).
  parameters_->deleteEveryImage();
}

}  // namespace ardentis
