// The form, in the order a user meets it:
//   build/refresh/retranslate  the three blocks, redrawn when busy, the form
//                              parameters or the language change;
//   folder and options         choose the output file, set the two options;
//   open and drop              take files: items judged, the PDF files handed
//                              to makePageImages on a worker thread as one
//                              batch (helper processes render the pages),
//                              progress and a log line per item in the order
//                              taken, then files and page images handed to
//                              the form parameters together;
//   window close               during a run: ask, stop, wait for its end;
//                              then cancel renders, delete page images,
//                              destroy.
#include "widgets/korvo_vantor_form.h"

#include <QCborMap>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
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
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <system_error>

#include <sys/stat.h>

#include "page_images/page_image_folder.h"
#include "page_images/page_image_job.h"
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
#include "pkg_state_management/rv_consumer.h"
#include "pkg_state_management/rv_provider.h"
#include "pkg_widgets/rv_border_container.h"
#include "pkg_widgets/rv_check_box.h"
#include "pkg_widgets/rv_filled_button.h"
#include "pkg_widgets/rv_focus_ring.h"
#include "pkg_widgets/rv_single_directory_selector.h"
#include "platform_engine/channels.h"
#include "providers/korvo_vantor_form_parameters_provider.h"
#include "providers/korvo_vantor_text_delegate.h"
#include "widgets/folder_opener_reason.h"
#include "worker/korvo_vantor_worker_parameters.h"

namespace ardentis {
namespace {

namespace ch = platform_engine::channels;
namespace wm = ch::window_manager;
using pkg_core::ErrorSeverity;
using pkg_state_management::RVProvider;

const pkg_core::Logger& log() {
  static const pkg_core::Logger logger("KorvoVantorForm");
  return logger;
}

std::string describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown failure";
  }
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

// The extension test of the open and drop flows: "x.PDF" is taken,
// "x.pdf.txt" and a file named "pdf" are not.
bool isPdfName(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot >= 0 && name.mid(dot + 1).compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

// Why `path` cannot be taken, looked up without opening it (a pipe named
// x.pdf would block whoever opens it); nothing when it is a PDF file to render.
std::optional<LeftOutReason> refusalOf(const QString& path) {
  using Kind = LeftOutKind;
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return LeftOutReason(Kind::noLongerExists);
    return LeftOutReason(Kind::unreadable, std::strerror(error));
  }
  if (S_ISDIR(st.st_mode)) return LeftOutReason(Kind::aFolder);
  if (!S_ISREG(st.st_mode)) return LeftOutReason(Kind::notRegularFile);
  if (!isPdfName(path)) return LeftOutReason(Kind::notAPdfFile);
  return std::nullopt;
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

void logDeleteFailure(const std::string& image, std::error_code error) {
  log().severe("Deleting the page image " + image + " failed", error.message());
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
    // Nearly opaque even at rest: white at 40 % on the blue panel was hard to read.
    QColor fore(Qt::white);
    if (!hover) fore.setAlphaF(0.9);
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
    const QColor fill =
        hover_ ? QColor(QRgb(kDropZoneColor)).darker(125) : QColor(QRgb(kDropZoneColor));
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
      pkg_widgets::paintFocusRing(painter, QRectF(rect()), kRadius,
                                  pkg_core_ui::ColorExtension::mostContrastingBlackOrWhite(fill));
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

  KorvoVantorForm& form_;
  pkg_icons::RVIcon* icon_ = nullptr;
  QLabel* text_ = nullptr;
  bool hover_ = false;
};

// One open or drop: the items in order and what was taken so far.
struct KorvoVantorForm::Batch {
  struct Item {
    std::optional<QString> path;  // absent: the platform gave no path
    QString name;
    // Why it is left out before any page is made; absent for a file taken.
    std::optional<LeftOutReason> refusal;
  };
  std::shared_ptr<const KorvoVantorText> texts;
  std::vector<Item> items;
  // The next item to report in the run log, in the order taken.
  std::size_t next = 0;
  // The items handed to makePageImages, by their place there, and how many
  // of them are back.
  std::vector<std::size_t> taken;
  std::size_t takenBack = 0;
  // What this batch took and left out, with what each file's images were
  // made from; handed to the form parameters whole.
  TakenFiles record;
  // Every image written for this batch, so an abandoned batch leaves none.
  std::vector<std::string> written;
};

KorvoVantorForm::KorvoVantorForm(QWidget* parent)
    : QWidget(parent), cancel_(std::make_shared<std::atomic<bool>>(false)) {
  // One batch at a time; makePageImages spreads its pages over the cores.
  renders_.setMaxThreadCount(1);
  bus_ = RVProvider<pkg_simple_runner::RVEventBus>::maybeOf(this);
  busyProvider_ = RVProvider<pkg_simple_runner::BusyProvider>::sharedOf(this);
  parameters_ = RVProvider<KorvoVantorFormParametersProvider>::sharedOf(this);
  if (!parameters_)
    throw std::runtime_error("Provider KorvoVantorFormParametersProvider not found.");
  // Ready before the first files come: a helper's start costs several pages.
  warmPageImageHelpers(parameters_->pageImageFolder(), parameters_->pageImageHelpers());
  runControl_ = RVProvider<pkg_simple_runner::RunControlProvider>::sharedOf(this);
  if (runControl_) {
    runControlListener_ = runControl_->addListener([this] {
      if (!closeAfterRun_ || runControl_->running()) return;
      // Not from inside the runner's notification: the window goes next.
      QTimer::singleShot(0, this, [this] { closeNow(); });
    });
  }
  folderWatch_ = new QFileSystemWatcher(this);
  // Told of every name made, removed or renamed beside the output folder:
  // only the folder's own coming and going counts.
  connect(folderWatch_, &QFileSystemWatcher::directoryChanged, this, [this](const QString&) {
    guarded("Watching the output folder", [&] {
      const std::optional<QString> folder = folderOf(parameters_->file());
      watchOutputFolder(folder);
      if ((folder && QFileInfo(*folder).isDir()) == openFolder_->disabled()) refresh();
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
  if (runControl_) runControl_->removeListener(runControlListener_);
  cancel_->store(true);
  renders_.waitForDone();
  pkg_simple_runner::RVWindowManager::instance().removeListener(this);
  if (batch_) parameters_->pageImageFolder().remove(batch_->written);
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
  watchOutputFolder(folder);
  options_->setDisabled(isBusy);
  duplicateBox_->setValue(parameters_->duplicatePerPage());
  perFileBox_->setValue(parameters_->outputPerFile());
  static_cast<ClickableLabel*>(duplicateLabel_)->setActive(!isBusy);
  static_cast<ClickableLabel*>(perFileLabel_)->setActive(!isBusy);
  dropArea_->setDropDisabled(isBusy);
  dropZone_->setLook(dragHover_, !isBusy);
}

// The folder removed, renamed away or made again outside the program turns
// the button off or on at once, not at the next change of the form. Its
// parent is watched (a folder watch is not told that the folder itself was
// renamed), or while that is missing too the nearest folder above that
// exists, so the folder's return is seen however it comes back.
void KorvoVantorForm::watchOutputFolder(const std::optional<QString>& folder) {
  QStringList wanted;
  if (folder) {
    std::filesystem::path above = std::filesystem::path(folder->toStdString()).lexically_normal();
    if (!above.has_filename()) above = above.parent_path();
    above = above.parent_path();
    std::error_code error;
    while (above.has_relative_path() && !std::filesystem::is_directory(above, error)) {
      above = above.parent_path();
    }
    if (!above.empty()) wanted << QString::fromStdString(above.string());
  }
  const QStringList watched = folderWatch_->directories();
  if (watched == wanted) return;
  if (!watched.isEmpty()) folderWatch_->removePaths(watched);
  if (!wanted.isEmpty()) folderWatch_->addPaths(wanted);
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
    fire(texts->failedToOpenFolder(folder->toStdString(), texts->noLongerExists()),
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
        self->fire(
            texts->failedToOpenFolder(folder.toStdString(), folderOpenerReason(*texts, result)),
            ErrorSeverity::error);
      });
}

// --- open and drop ----------------------------------------------------------

void KorvoVantorForm::onOpenFiles() {
  if (busy() || taking() || closing_) return;
  picking_ = true;
  busyProvider_->setBusy(true);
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
              auto batch = std::make_shared<Batch>();
              batch->texts = texts;
              for (const pkg_core_ui::RVPlatformFile& file : picked.files) {
                batch->items.push_back(
                    {file.path ? std::optional<QString>(localPath(*file.path)) : std::nullopt,
                     file.name, std::nullopt});
              }
              // The next dialog starts in the folder of the first file chosen.
              const auto& first = batch->items.front().path;
              if (first && QFileInfo(*first).isFile()) {
                pkg_core_ui::RVPreferences::set(QString::fromLatin1(kInitialDirectoryKey),
                                                QFileInfo(*first).absolutePath())
                    .onFailed([](const std::exception& e) {
                      log().severe("Storing \"initialDirectory\" failed", e.what());
                    });
              }
              self->startBatch(batch);
            })
      .onFailed(this, [self](const std::exception& e) {
        if (!self) return;
        self->picking_ = false;
        self->fire(e.what(), ErrorSeverity::error);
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
  if (files.empty() && skipped.empty()) return;
  busyProvider_->setBusy(true);
  auto batch = std::make_shared<Batch>();
  batch->texts = texts;
  for (const pkg_core_ui::RVPlatformFile& file : files) {
    batch->items.push_back(
        {file.path ? std::optional<QString>(localPath(*file.path)) : std::nullopt, file.name,
         std::nullopt});
  }
  if (bus_) bus_->fire(pkg_simple_runner::FormClearEvent{});
  // Nothing done yet: not the full bar the last run left.
  fireProgress(0, static_cast<int>(batch->items.size()));
  for (const auto& item : skipped) {
    const std::string name = item.item.toStdString();
    const LeftOutReason why = dropRefusalOf(item);
    fire(texts->leftOut(name, texts->leftOutReason(why)), ErrorSeverity::warning);
    batch->record.leaveOut({name, why});
  }
  batch_ = batch;
  step(batch);
}

void KorvoVantorForm::startBatch(std::shared_ptr<Batch> batch) {
  if (bus_) bus_->fire(pkg_simple_runner::FormClearEvent{});
  fireProgress(0, static_cast<int>(batch->items.size()));
  batch_ = batch;
  step(batch);
}

void KorvoVantorForm::step(const std::shared_ptr<Batch>& batch) {
  if (batch != batch_ || closing_) return;
  try {
    // Items are judged before anything is opened; their lines follow in
    // the order taken as the page images come in.
    std::vector<std::string> files;
    for (std::size_t i = 0; i < batch->items.size(); ++i) {
      Batch::Item& item = batch->items[i];
      if (!item.path || item.path->isEmpty()) {
        item.refusal = LeftOutReason(LeftOutKind::noFilePath);
        continue;
      }
      item.refusal = refusalOf(*item.path);
      if (item.refusal) continue;
      batch->taken.push_back(i);
      files.push_back(item.path->toStdString());
    }
    render(batch, files);
  } catch (...) {
    abandon(batch, describe(std::current_exception()));
  }
}

void KorvoVantorForm::reportUntil(const std::shared_ptr<Batch>& batch, std::size_t until) {
  const int total = static_cast<int>(batch->items.size());
  while (batch->next < until) {
    const Batch::Item& item = batch->items[batch->next++];
    if (item.refusal) {
      const bool noPath = !item.path || item.path->isEmpty();
      const std::string name =
          noPath ? (item.name.isEmpty() ? "?" : item.name.toStdString()) : item.path->toStdString();
      fire(batch->texts->leftOut(name, batch->texts->leftOutReason(*item.refusal)),
           noPath ? ErrorSeverity::warning : ErrorSeverity::error);
      batch->record.leaveOut({name, *item.refusal});
    }
    // The count of items done, with their lines: full only once the last one is.
    fireProgress(static_cast<int>(batch->next), total);
  }
}

void KorvoVantorForm::render(const std::shared_ptr<Batch>& batch,
                             const std::vector<std::string>& files) {
  auto names = parameters_->pageImageNames();
  auto cancel = cancel_;
  auto parameters = parameters_;
  // Back on the UI thread; dropped once the form is gone. The form waits for
  // this job in its destructor and at close, so `this` outlives it.
  auto post = [this](auto call) {
    QMetaObject::invokeMethod(
        this, [this, call] { call(*this); }, Qt::QueuedConnection);
  };
  renders_.start([batch, files, names, cancel, parameters, post] {
    // What the images are made from: each file as it is before rendering
    // begins, so a change during it is seen at Start.
    std::vector<std::optional<FileIdentity>> madeFrom;
    for (const std::string& file : files) madeFrom.push_back(identityOf(file));
    PageImageCalls calls;
    calls.cancel = cancel.get();
    calls.helpers = parameters->pageImageHelpers();
    calls.onFile = [&](const PageImagesOfFile& made) {
      const std::optional<FileIdentity> from =
          made.place < madeFrom.size() ? madeFrom[made.place] : std::nullopt;
      post([batch, made, from](KorvoVantorForm& form) { form.rendered(batch, made, from); });
    };
    calls.onPage = [&](int, int done, int pages) {
      post([batch, done, pages](KorvoVantorForm& form) {
        if (batch == form.batch_ && form.bus_) {
          form.bus_->fire(pkg_simple_runner::ProgressEvent{done, pages, true});
        }
      });
    };
    calls.onInProcess = [&](InProcessReason, const PageImageProblem& why) {
      post([batch, why](KorvoVantorForm& form) {
        if (batch != form.batch_) return;
        form.fire(batch->texts->pagesMadeHere(why), ErrorSeverity::info);
      });
    };
    std::vector<PageImagesOfFile> made;
    std::string failure;
    try {
      made = makePageImages(files, parameters->pageImageFolder(), *names, calls);
    } catch (const PageImageFailure& e) {
      failure = batch->texts->pageImagesFailed(batch->texts->pageImageReason(e.problem()));
    } catch (const std::exception& e) {
      failure = batch->texts->pageImagesFailed(e.what());
    } catch (...) {
      failure = describe(std::current_exception());
    }
    post([batch, made, failure](KorvoVantorForm& form) { form.rendered(batch, made, failure); });
  });
}

void KorvoVantorForm::rendered(const std::shared_ptr<Batch>& batch, const PageImagesOfFile& made,
                               std::optional<FileIdentity> madeFrom) {
  for (const std::string& image : made.images) {
    if (!image.empty()) batch->written.push_back(image);
  }
  if (batch != batch_ || closing_) return;  // abandoned: its images go with it
  // Files come back in the order handed over, each once; one told again is
  // not taken twice.
  if (made.place >= batch->taken.size() || made.place < batch->takenBack) return;
  batch->takenBack = made.place + 1;
  const std::size_t item = batch->taken[made.place];
  try {
    reportUntil(batch, item);
    ++batch->next;
    reportFile(batch, made, madeFrom);
    fireProgress(static_cast<int>(batch->next), static_cast<int>(batch->items.size()));
  } catch (...) {
    abandon(batch, describe(std::current_exception()));
  }
}

void KorvoVantorForm::reportFile(const std::shared_ptr<Batch>& batch, const PageImagesOfFile& made,
                                 std::optional<FileIdentity> madeFrom) {
  const std::string& path = made.file;
  const std::optional<LeftOutReason> why = batch->record.take(made, madeFrom);
  if (made.needsPassword()) {
    // Its own line, as the run gives it; the record keeps the reason.
    fire(batch->texts->needsPassword(path), ErrorSeverity::error);
    return;
  }
  if (why) {
    // The file is left out; the others are still taken.
    fire(batch->texts->leftOut(path, batch->texts->leftOutReason(*why)), ErrorSeverity::error);
    return;
  }
  fire(path, ErrorSeverity::info);
  for (const auto& [line, severity] : pageLinesOf(made, *batch->texts)) fire(line, severity);
}

void KorvoVantorForm::rendered(const std::shared_ptr<Batch>& batch,
                               const std::vector<PageImagesOfFile>& made,
                               const std::string& failure) {
  // Also the images of a file cut short, which no line has named.
  for (const std::string& image : imagesOf(made)) batch->written.push_back(image);
  if (batch != batch_ || closing_) {
    if (parameters_) parameters_->pageImageFolder().remove(batch->written);
    batch->written.clear();
    return;
  }
  if (bus_) bus_->fire(pkg_simple_runner::ProgressEvent{1, 1, true});
  if (!failure.empty()) {
    abandon(batch, failure);
    return;
  }
  try {
    reportUntil(batch, batch->items.size());
  } catch (...) {
    abandon(batch, describe(std::current_exception()));
    return;
  }
  finish(batch);
}

void KorvoVantorForm::finish(const std::shared_ptr<Batch>& batch) {
  fire(".", ErrorSeverity::info);
  if (batch->record.files().empty()) {
    // Nothing usable: the earlier files, their images and their record stay.
    // The log was cleared for this batch: the files that stay are named again,
    // and the answer comes last, so it is in sight however long the list.
    for (const std::string& kept : parameters().files()) {
      fire(batch->texts->keptFile(kept), ErrorSeverity::info);
    }
    fire(batch->texts->nothingTaken(static_cast<int>(parameters().files().size())),
         ErrorSeverity::warning);
    parameters().pageImageFolder().remove(batch->written);
    batch->written.clear();
    guarded("Validating the form", [&] { parameters().doValidate(this); });
    endTaking();
    return;
  }
  fire(batch->texts->pagePreviewsCreated(), ErrorSeverity::ok);
  // Images written for a file that a later item of the batch replaced.
  const std::vector<std::string> listed = batch->record.images();
  std::vector<std::string> unlisted;
  for (const std::string& image : batch->written) {
    if (std::find(listed.begin(), listed.end(), image) == listed.end()) unlisted.push_back(image);
  }
  batch->written.clear();
  parameters().setTaken(std::move(batch->record));
  parameters().pageImageFolder().remove(unlisted);
  guarded("Validating the form", [&] { parameters().doValidate(this); });
  endTaking();
}

void KorvoVantorForm::abandon(const std::shared_ptr<Batch>& batch, const std::string& why) {
  log().severe("Taking files failed", why);
  fire(why, ErrorSeverity::error);
  parameters().pageImageFolder().remove(batch->written, logDeleteFailure);
  batch->written.clear();
  endTaking();
}

void KorvoVantorForm::endTaking() {
  batch_.reset();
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
  renders_.waitForDone();
  batch_.reset();
  if (busyProvider_) busyProvider_->setBusy(false);
  if (parameters_ && !parameters_->disposed()) parameters_->dispose();
  // Also the images of a batch cut short, which no list holds yet.
  parameters_->pageImageFolder().clear(logDeleteFailure);
}

}  // namespace ardentis
