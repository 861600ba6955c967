// The imposition form in process, with fake platform channels, driven as a
// user would: choose a folder, open and drop PDFs, Start, close.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCborArray>
#include <QCborMap>
#include <QLabel>
#include <QMouseEvent>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "worker/korvo_vantor_worker_callback.h"
#include "app/korvo_vantor_worker_parameters_callback.h"
#include "form_test_support.h"
#include "imposition_test_support.h"
#include "app/korvo_vantor_text_delegate.h"
#include "pkg_core_ui/i_application.h"
#include "pkg_core_ui/rv_localizations.h"
#include "pkg_simple_runner/run_events.h"
#include "pkg_simple_runner/run_status_providers.h"
#include "pkg_simple_runner/rv_event_bus.h"
#include "pkg_simple_runner/simple_runner_text.h"
#include "pkg_simple_runner/worker_runner_controller.h"
#include "pkg_simple_runner/worker_runner_model.h"
#include "pkg_core_ui/rv_log_viewer_store.h"
#include "pkg_state_management/rv_multi_provider.h"
#include "pkg_state_management/rv_provider.h"
#include "pkg_widgets/pkg_widgets_text.h"
#include "pkg_widgets/rv_filled_button.h"
#include "pkg_widgets/rv_single_directory_selector.h"
#include "platform_engine/channels.h"
#include "platform_engine/testing.h"
#include "providers/korvo_vantor_form_parameters_provider.h"
#include "rur_eridu/page_info.h"
#include "widgets/korvo_vantor_form.h"
#include "worker/korvo_vantor_worker_parameters.h"

namespace ardentis {
namespace {

namespace ch = platform_engine::channels;
namespace fs = std::filesystem;
using platform_engine::MethodCall;
using platform_engine::Reply;
using platform_engine::testing::FakeChannel;
using platform_engine::testing::waitUntil;
using pkg_core::ErrorSeverity;
using pkg_simple_runner::BusyProvider;
using pkg_simple_runner::MyFormIsValidProvider;
using pkg_simple_runner::RVEventBus;
using pkg_state_management::RVMultiProvider;
using pkg_state_management::RVProvider;
using testing::FakePreferences;
using testing::TempFolder;
using testing::touch;

class FakeApplication : public pkg_core_ui::IApplication {
 public:
  void getCookie(const std::string& key, GetDone done) override {
    done(cookies[key], nullptr);
  }
  void setCookie(const std::string& key, const std::string& value, SetDone done) override {
    cookies[key] = value;
    done(nullptr);
  }
  std::map<std::string, std::string> cookies;
};

std::string writePdf(const TempFolder& folder, const std::string& name, int pages,
                     double widthMm = 148, double heightMm = 210) {
  return testing::writeFixture(folder, name, impose_fixtures::pagesMm(pages, widthMm, heightMm));
}

// A left click in the middle of the widget, as the user gives it.
void click(QWidget* widget) {
  const QPointF at = QRectF(widget->rect()).center();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  }
}

// --- the form ------------------------------------------------------------------

// Clear and progress events share the recorded lines under a severity the
// form never uses.
constexpr ErrorSeverity kMarker = ErrorSeverity::critical;

// One window's worth of shared objects around the form, the worker runner
// below it, and fakes for every platform channel the form uses.
class FormTest : public ::testing::Test {
 protected:
  FormTest() : work_("form_work") {
    fs::create_directories(out());
    fs::create_directories(images());
    for (const char* method : {ch::window_manager::kSetPreventClose}) {
      window_.handle(method, [this](const MethodCall& call, Reply reply) {
        preventClose_ = call.argument(ch::window_manager::kIsPreventCloseArg).toBool();
        reply.success();
      });
    }
    window_.handle(ch::window_manager::kIsPreventClose,
                   [this](const MethodCall&, Reply reply) { reply.success(preventClose_); });
    window_.handle(ch::window_manager::kDestroy, [this](const MethodCall&, Reply reply) {
      destroyed_ = true;
      reply.success();
    });
    dialogs_.handle(ch::file_selector::kGetDirectoryPath,
                    [this](const MethodCall&, Reply reply) {
                      reply.success(QString::fromStdString(out()));
                    });
    dialogs_.handle(ch::file_selector::kOpenFiles, [this](const MethodCall& call, Reply reply) {
      openedAt_ = call.argument(ch::args::kInitialDirectory).toString();
      QCborArray paths;
      for (const std::string& path : picks_) paths.append(QString::fromStdString(path));
      reply.success(paths);
    });
    opener_.handle(ch::folder_opener::kOpenFolder, [this](const MethodCall&, Reply reply) {
      if (openerFails_) return reply.error("open_failed", "could not start xdg-open");
      reply.success(true);
    });

    parameters_ = std::make_shared<KorvoVantorFormParametersProvider>(images());
    platform_engine::testing::await(parameters_->restored());
    application_ = std::make_shared<FakeApplication>();
    root_ = std::make_unique<QWidget>();
    root_->resize(1280, 720);
    locales_ = pkg_core_ui::RVLocalizations::install(
        root_.get(), pkg_core_ui::RVLocale("en", "US"),
        {korvoVantorTextDelegate(), pkg_simple_runner::SimpleRunnerText::delegate(),
         pkg_widgets::PkgWidgetsText::delegate()});
    scope_ = new RVMultiProvider(
        {RVProvider<pkg_core_ui::IApplication>{
             .create = [this](QWidget*) { return application_; }},
         RVProvider<RVEventBus>::make(), RVProvider<BusyProvider>::make(),
         RVProvider<MyFormIsValidProvider>::make(),
         RVProvider<pkg_simple_runner::QueueProvider>::make(),
         RVProvider<KorvoVantorFormParametersProvider>{
             .create = [this](QWidget*) { return parameters_; }, .dispose = false}},
        [](QWidget* parent) { return new KorvoVantorForm(parent); }, root_.get());
    form_ = static_cast<KorvoVantorForm*>(scope_->child());
    bus_ = &RVProvider<RVEventBus>::of(form_);
    events_.push_back(bus_->on<pkg_simple_runner::FormInfoEvent>(
        [this](const pkg_simple_runner::FormInfoEvent& e) { lines_.emplace_back(e.message, e.severity); }));
    events_.push_back(bus_->on<pkg_simple_runner::FormClearEvent>(
        [this](const pkg_simple_runner::FormClearEvent&) { lines_.emplace_back("<clear>", kMarker); }));
    events_.push_back(bus_->on<pkg_simple_runner::ProgressEvent>(
        [this](const pkg_simple_runner::ProgressEvent& e) {
          lines_.emplace_back("<" + std::to_string(e.current) + "/" + std::to_string(e.total) + ">",
                              kMarker);
        }));

    pkg_simple_runner::WorkerRunnerEnvironment env;
    env.bus = bus_;
    env.worker = {korvo_vantorWorkerCallback, korvo_vantorWorkerParametersCallback};
    env.formParameters = parameters_;
    env.queue = RVProvider<pkg_simple_runner::QueueProvider>::sharedOf(form_);
    env.texts = [this] { return pkg_simple_runner::SimpleRunnerText::sharedOf(form_); };
    env.context = form_;
    env.portLinger = std::chrono::milliseconds(0);
    runner_ = std::make_unique<pkg_simple_runner::WorkerRunnerController>(env);
    QObject::connect(runner_.get(), &pkg_simple_runner::WorkerRunnerController::runEnded,
                     [this](bool aborted) {
                       runEnded_ = true;
                       aborted_ = aborted;
                     });
    root_->show();
    waitUntil([this] { return preventClose_; });
  }
  ~FormTest() override {
    runner_.reset();
    root_.reset();
  }

  std::string out() const { return work_.file("out"); }
  std::string images() const { return work_.file("images"); }
  BusyProvider& busy() { return RVProvider<BusyProvider>::of(form_); }
  bool valid() { return RVProvider<MyFormIsValidProvider>::of(form_).isValid(); }
  std::vector<std::string> imageFiles() const { return testing::filesUnder(images()); }

  void chooseFolder() {
    form_->folderSelector()->choose();
    ASSERT_TRUE(waitUntil([this] { return parameters_->file().has_value(); }));
  }
  void openFiles(std::vector<std::string> picks) {
    picks_ = std::move(picks);
    lines_.clear();
    click(form_->dropZone());
    ASSERT_TRUE(waitUntil([this] { return !form_->taking(); }, 60000));
  }
  void drop(std::vector<pkg_core_ui::RVPlatformFile> files) {
    lines_.clear();
    form_->onDragDone(std::move(files));
    ASSERT_TRUE(waitUntil([this] { return !form_->taking(); }, 60000));
  }
  static pkg_core_ui::RVPlatformFile dropped(const std::string& path) {
    pkg_core_ui::RVPlatformFile file;
    file.path = QString::fromStdString(path);
    file.name = QString::fromStdString(fs::path(path).filename().string());
    return file;
  }
  static pkg_core_ui::RVPlatformFile withoutPath(const QString& name) {
    pkg_core_ui::RVPlatformFile file;
    file.name = name;
    return file;
  }
  std::vector<std::string> logTexts(ErrorSeverity severity) {
    waitUntil([] { return false; }, 50);  // let the bus deliver
    std::vector<std::string> texts;
    for (const auto& [text, s] : lines_) {
      if (s == severity) texts.push_back(text);
    }
    return texts;
  }
  bool start() {
    runEnded_ = false;
    runner_->process();
    return waitUntil([this] { return runEnded_; }, 120000);
  }

  FakePreferences prefs_;
  FakeChannel window_{ch::kWindowManager};
  FakeChannel dialogs_{ch::kFileSelector};
  FakeChannel opener_{ch::kFolderOpener};
  TempFolder work_;
  std::vector<std::string> picks_;
  QString openedAt_;
  bool openerFails_ = false;
  bool preventClose_ = false;
  bool destroyed_ = false;
  bool runEnded_ = false;
  bool aborted_ = false;
  std::shared_ptr<KorvoVantorFormParametersProvider> parameters_;
  std::shared_ptr<FakeApplication> application_;
  std::unique_ptr<QWidget> root_;
  pkg_core_ui::RVLocalizations* locales_ = nullptr;
  RVMultiProvider* scope_ = nullptr;
  KorvoVantorForm* form_ = nullptr;
  RVEventBus* bus_ = nullptr;
  std::vector<pkg_simple_runner::RVEventSubscription> events_;
  std::vector<std::pair<std::string, ErrorSeverity>> lines_;
  std::unique_ptr<pkg_simple_runner::WorkerRunnerController> runner_;
};

TEST_F(FormTest, ChooseOpenStartCloseGivesImposedFilesALogAndNoImagesLeft) {
  TempFolder inputs("form_inputs");
  const std::string a5 = writePdf(inputs, "Flyer A5.pdf", 2);
  const std::string upper = writePdf(inputs, "x.PDF", 1);
  const std::string text = inputs.file("notes.txt");
  touch(text);
  const std::string a4 = writePdf(inputs, "Poster.pdf", 1, 210, 297);

  EXPECT_TRUE(form_->openFolderButton()->disabled());  // no folder yet
  chooseFolder();
  waitUntil([this] { return !form_->openFolderButton()->disabled(); });
  EXPECT_FALSE(form_->openFolderButton()->disabled());
  EXPECT_EQ(*parameters_->file(), (fs::path(out()) / "KORVO vantor").string());
  EXPECT_TRUE(valid());
  EXPECT_FALSE(fs::exists(*parameters_->file()));  // only names the place
  EXPECT_EQ(form_->folderSelector()->path().toStdString(), out());

  openFiles({a5, text, upper});
  EXPECT_EQ(openedAt_.toStdString(), out());  // no stored folder yet: the output folder
  EXPECT_EQ(lines_.front().first, "<clear>");
  EXPECT_EQ(logTexts(ErrorSeverity::info), (std::vector<std::string>{a5, upper, "."}));
  EXPECT_EQ(logTexts(ErrorSeverity::error), (std::vector<std::string>{text}));
  EXPECT_EQ(logTexts(ErrorSeverity::ok).back(),
            "Page previews created. Press 'START PROCESSING' to generate the printable PDF files");
  EXPECT_EQ(parameters_->files(), (std::vector<std::string>{a5, upper}));
  ASSERT_EQ(parameters_->pages().at(a5).size(), 2u);
  EXPECT_EQ(imageFiles().size(), 3u);
  EXPECT_EQ(prefs_.values["initialDirectory"].toString().toStdString(), inputs.path().string());
  EXPECT_FALSE(busy().busy());

  // A second batch replaces the first; its images go, the new ones stay.
  const std::vector<std::string> firstImages = imageFiles();
  drop({dropped(a4), dropped(a5), withoutPath(QStringLiteral("clipping.pdf"))});
  EXPECT_EQ(parameters_->files(), (std::vector<std::string>{a4, a5}));
  for (const std::string& image : firstImages) EXPECT_FALSE(fs::exists(image)) << image;
  EXPECT_EQ(imageFiles().size(), 3u);
  EXPECT_EQ(logTexts(ErrorSeverity::warning),
            (std::vector<std::string>{"clipping.pdf: no file path, left out"}));
  EXPECT_TRUE(std::find(lines_.begin(), lines_.end(),
                        std::pair<std::string, ErrorSeverity>{"<3/3>", kMarker}) !=
              lines_.end());

  click(form_->duplicatePerPageLabel());
  ASSERT_TRUE(start());
  EXPECT_FALSE(aborted_);
  const auto& log = pkg_simple_runner::WorkerRunnerModel::store().fetchAll();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const pkg_core_ui::RVLogInfo& entry) {
    return entry.message().rfind("Ready (", 0) == 0;
  }));
  for (const char* name : {"Flyer A5_vantor.pdf", "Poster_vantor.pdf"}) {
    const std::string pdf = (fs::path(out()) / name).string();
    ASSERT_TRUE(fs::exists(pdf)) << name;
    std::string report;
    EXPECT_EQ(testing::runTool({"qpdf", "--check", pdf}, &report), 0) << report;
    const auto info = rur_eridu::readPageInfo(pdf);
    EXPECT_TRUE(info.ok()) << info.message;
    EXPECT_GE(info.pages.size(), 1u);
  }
  std::ifstream logFile(fs::path(out()) / "KORVO vantor.log");
  const std::string logText((std::istreambuf_iterator<char>(logFile)), {});
  EXPECT_NE(logText.find("Duplicate per page: \u2713"), std::string::npos) << logText;
  EXPECT_EQ(prefs_.values["duplicatePerPage"], QCborValue(true));
  EXPECT_EQ(prefs_.values["file"].toString().toStdString(), *parameters_->file());

  // The close button, as the window manager reports it.
  platform_engine::Messenger::instance().invokeMethod(ch::kWindowManagerEvents,
                                                      ch::window_manager_events::kClose, QCborMap{});
  ASSERT_TRUE(waitUntil([this] { return destroyed_; }));
  EXPECT_TRUE(imageFiles().empty());
  EXPECT_TRUE(parameters_->disposed());
}

TEST_F(FormTest, ClosingWhileAFileRendersCancelsItAndLeavesNoImages) {
  TempFolder inputs("form_inputs");
  const std::string longFile = writePdf(inputs, "long.pdf", 120);
  chooseFolder();
  picks_ = {longFile};
  click(form_->dropZone());
  // The window goes on answering while the file renders.
  ASSERT_TRUE(waitUntil([this] { return !imageFiles().empty(); }, 60000));
  ASSERT_TRUE(form_->taking());
  EXPECT_TRUE(busy().busy());
  form_->onWindowClose();
  ASSERT_TRUE(waitUntil([this] { return destroyed_; }));
  EXPECT_TRUE(imageFiles().empty());
  EXPECT_FALSE(busy().busy());
  EXPECT_TRUE(parameters_->files().empty());
}

TEST_F(FormTest, CancelledDialogChangesNothing) {
  chooseFolder();
  openFiles({});
  EXPECT_TRUE(lines_.empty());
  EXPECT_TRUE(parameters_->files().empty());
  EXPECT_FALSE(busy().busy());
}

TEST_F(FormTest, OnlyNonPdfFilesEmptyTheFormAndDeleteTheEarlierImages) {
  TempFolder inputs("form_inputs");
  const std::string a5 = writePdf(inputs, "a.pdf", 1);
  const std::string other = inputs.file("a.pdf.txt");
  touch(other);
  const std::string bare = inputs.file("pdf");
  touch(bare);
  chooseFolder();
  openFiles({a5});
  ASSERT_EQ(imageFiles().size(), 1u);
  openFiles({other, bare});
  EXPECT_EQ(logTexts(ErrorSeverity::error), (std::vector<std::string>{other, bare}));
  EXPECT_EQ(logTexts(ErrorSeverity::ok).size(), 1u);  // the closing line is still written
  EXPECT_TRUE(parameters_->files().empty());
  EXPECT_TRUE(imageFiles().empty());
  EXPECT_TRUE(valid());  // the folder alone enables Start
}

TEST_F(FormTest, AFileThatFailsIsNamedAndTheOthersAreStillTaken) {
  TempFolder inputs("form_inputs");
  const std::string broken = inputs.file("broken.pdf");
  std::ofstream(broken) << "not a pdf at all";
  const std::string good = writePdf(inputs, "good.pdf", 1);
  chooseFolder();
  drop({dropped(broken), dropped(good)});
  const auto errors = logTexts(ErrorSeverity::error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind(broken + ": ", 0), 0u) << errors[0];
  EXPECT_EQ(parameters_->files(), (std::vector<std::string>{good}));
  EXPECT_EQ(imageFiles().size(), 1u);
  EXPECT_FALSE(busy().busy());
}

TEST_F(FormTest, AFileNeedingAPasswordGetsOneLineAndAPermissionsOnlyFileIsTaken) {
  TempFolder inputs("form_inputs");
  const std::string plain = writePdf(inputs, "plain.pdf", 1);
  const std::string locked = inputs.file("locked.pdf"), secret = inputs.file("secret.pdf");
  ASSERT_EQ(testing::runTool({"qpdf", "--encrypt", "", "owner", "256", "--", plain, locked}), 0);
  ASSERT_EQ(testing::runTool({"qpdf", "--encrypt", "pw", "owner", "256", "--", plain, secret}), 0);
  chooseFolder();
  drop({dropped(secret), dropped(locked)});
  EXPECT_EQ(logTexts(ErrorSeverity::error), std::vector<std::string>{secret + ": needs a password"});
  EXPECT_EQ(parameters_->files(), (std::vector<std::string>{locked}));
  EXPECT_EQ(imageFiles().size(), 1u);
}

TEST_F(FormTest, ADropWhileBusyIsNotTaken) {
  TempFolder inputs("form_inputs");
  const std::string a5 = writePdf(inputs, "a.pdf", 1);
  busy().setBusy(true);
  waitUntil([this] { return form_->dropArea()->disabled(); });
  EXPECT_TRUE(form_->dropArea()->disabled());
  lines_.clear();
  form_->onDragDone({dropped(a5)});
  EXPECT_FALSE(form_->taking());
  EXPECT_TRUE(parameters_->files().empty());
  EXPECT_TRUE(logTexts(ErrorSeverity::info).empty());
}

TEST_F(FormTest, OpeningTheOutputFolderFailingIsShown) {
  chooseFolder();
  openerFails_ = true;
  lines_.clear();
  form_->onOpenOutputFolder();
  waitUntil([this] { return !lines_.empty(); });
  EXPECT_EQ(logTexts(ErrorSeverity::error),
            (std::vector<std::string>{"Failed to open folder: could not start xdg-open"}));
  locales_->setLocale(pkg_core_ui::RVLocale("nl", "NL"));
  lines_.clear();
  form_->onOpenOutputFolder();
  waitUntil([this] { return !lines_.empty(); });
  EXPECT_EQ(logTexts(ErrorSeverity::error),
            (std::vector<std::string>{"Openen van map mislukt: could not start xdg-open"}));
}

TEST_F(FormTest, TextsFollowTheLanguageAndAFailedFolderWriteDoesNotStopTheOpen) {
  EXPECT_EQ(form_->dropText()->text(), "Drop files here, or click to select");
  EXPECT_EQ(form_->duplicatePerPageLabel()->text(), "Duplicate per page");
  locales_->setLocale(pkg_core_ui::RVLocale("nl", "NL"));
  EXPECT_EQ(form_->dropText()->text(), "Sleep hier bestanden naar toe, of klik om te selecteren");
  EXPECT_EQ(form_->outputPerFileLabel()->text(), "Uitvoer per bestand");

  TempFolder inputs("form_inputs");
  const std::string a5 = writePdf(inputs, "a.pdf", 1);
  prefs_.failWrites.insert("initialDirectory");
  chooseFolder();
  openFiles({a5});
  EXPECT_EQ(parameters_->files(), (std::vector<std::string>{a5}));
  EXPECT_EQ(logTexts(ErrorSeverity::ok).back().rfind("Paginavoorbeelden aangemaakt", 0), 0u);
  EXPECT_EQ(prefs_.values.count("initialDirectory"), 0u);
}

}  // namespace
}  // namespace ardentis
