/*
 * Exercises the directory selector widget against a fake file selector channel and an in-memory
 * cookie store. The SelectorTest fixture builds the widget inside a provider scope and records
 * what comes out of it: chosen paths, reported UI errors and calls to the dialog. A choice runs
 * from choose() or a button click through the remembered or given folder to the dialog's reply.
 * Cookie answers arrive through the event loop, so most tests wait for a visible result before
 * they check anything.
 */
#include "pkg_widgets/rv_single_directory_selector.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <map>

#include "pkg_core_ui/i_application.h"
#include "pkg_state_management/rv_multi_provider.h"
#include "pkg_widgets/rv_border_container.h"
#include "pkg_widgets/rv_disabled.h"
#include "pkg_widgets/rv_filled_button.h"
#include "pkg_widgets/rv_text.h"
#include "pkg_widgets/rv_tooltip.h"
#include "pkg_widgets/rv_ui_error.h"
#include "platform_engine/channels.h"
#include "platform_engine/testing.h"

namespace pkg_widgets {
namespace {

namespace ch = platform_engine::channels;
using pkg_state_management::RVMultiProvider;
using pkg_state_management::RVProvider;
using platform_engine::MethodResult;
using platform_engine::testing::FakeChannel;
using platform_engine::testing::waitUntil;

// Cookies in memory, answered later like the real store.
class FakeApplication : public pkg_core_ui::IApplication {
 public:
  // The value is read at the time of the call and only its delivery is deferred, so a cookie
  // changed in between doesn't alter the answer. A missing key gives an empty string and no error.
  void getCookie(const std::string& key, GetDone done) override {
    const std::string value = cookies.count(key) ? cookies[key] : "";
    QTimer::singleShot(0, [done, value] { done(value, nullptr); });
  }
  // The map and the counter change at once; only done waits for the event loop. A test can
  // therefore see a write before its completion has run.
  void setCookie(const std::string& key, const std::string& value, SetDone done) override {
    cookies[key] = value;
    ++sets;
    QTimer::singleShot(0, [done] { done(nullptr); });
  }
  std::map<std::string, std::string> cookies;
  int sets = 0;
};

class SelectorTest : public ::testing::Test {
 protected:
  SelectorTest() : dialogs(ch::kFileSelector) {
    setUiErrorHandler([this](std::string_view, std::exception_ptr) { ++reported; });
  }
  // The handler captures this, so it is replaced before the fixture's members go away.
  ~SelectorTest() override { setUiErrorHandler({}); }

  // Each call replaces scope, so a selector returned by an earlier call must no longer be used.
  // Without the application the provider list stays empty.
  RVSingleDirectorySelector* make(std::optional<QString> directory = std::nullopt,
                                  bool withApplication = true) {
    std::vector<pkg_state_management::RVProviderEntry> providers;
    if (withApplication) {
      providers.emplace_back(RVProvider<pkg_core_ui::IApplication>{
          .create = [this](QWidget*) { return app; }, .dispose = false});
    }
    // The builder captures the directory parameter by reference, so it has to run before make()
    // returns.
    scope = std::make_unique<RVMultiProvider>(std::move(providers), [&](QWidget* parent) {
      return new RVSingleDirectorySelector(
          {.label = "Output folder",
           .hint = "Select output folder",
           .cookieKey = "last.folder",
           .onSelected = [this](const QString& path) { selected.push_back(path); },
           .directory = directory,
           .trailing = new QWidget},
          parent);
    });
    // The cast is unchecked and relies on the builder above returning exactly this type.
    return static_cast<RVSingleDirectorySelector*>(scope->child());
  }
  // A start that was left out reads as an empty string here, so a test for its absence has to look
  // at isUndefined() instead.
  QString dialogStart(std::size_t call = 0) const {
    return dialogs.callsOf(ch::file_selector::kGetDirectoryPath)
        .at(call)
        .argument(ch::args::kInitialDirectory)
        .toString();
  }
  std::size_t dialogCalls() const {
    return dialogs.callsOf(ch::file_selector::kGetDirectoryPath).size();
  }

  QTemporaryDir tmp;
  FakeChannel dialogs;
  std::shared_ptr<FakeApplication> app = std::make_shared<FakeApplication>();
  // Declared after dialogs and app, so it is destroyed before the channel and the fixture's
  // reference to the application.
  std::unique_ptr<RVMultiProvider> scope;
  std::vector<QString> selected;
  int reported = 0;
};

TEST_F(SelectorTest, WalkUpFindsTheNearestExistingFolder) {
  QFile file(tmp.filePath("file.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // The temporary folder may itself be reached through a symbolic link, so expectations are
  // compared in canonical form.
  const QString root = QDir(tmp.path()).canonicalPath();
  // "gone/deeper/still" climbs past three missing levels to root, while "file.txt" exists but is
  // no folder, so its parent is taken. An empty start gives the current directory, and a path
  // missing from its first level ends at "/".
  const std::pair<QString, QString> cases[] = {
      {tmp.path(), root},
      {tmp.filePath("gone/deeper/still"), root},
      {tmp.filePath("file.txt"), root},
      {tmp.filePath("gone/../gone2"), root},
      {"", QDir::currentPath()},
      {"/", "/"},
      {"/no-such-folder-at-the-root/x", "/"},
  };
  for (const auto& [start, expected] : cases) {
    EXPECT_EQ(RVSingleDirectorySelector::nearestExistingFolder(start), expected)
        << start.toStdString();
  }
  try {
    // A single name of 5000 characters makes the existence test itself fail, which differs from a
    // folder that is merely absent: the error is thrown instead of the walk going on upwards.
    RVSingleDirectorySelector::nearestExistingFolder(QString(5000, 'a'));
    FAIL() << "no error for a name the system refuses";
  } catch (const std::filesystem::filesystem_error& e) {
    EXPECT_NE(std::string(e.what()).find("Exists failed"), std::string::npos);
  }
}

TEST_F(SelectorTest, RememberedFolderDeletedOpensAtItsAncestorAndAChoiceIsKeptAsGiven) {
  app->cookies["last.folder"] = tmp.filePath("deleted/sub").toStdString();
  // The ".." tells the path as given from the resolved one: path(), the cookie and the callback
  // keep "/a/../b", while resolvedPath() and the tooltip give "/b". Neither folder has to exist.
  const QString chosen = tmp.path() + "/a/../b";
  dialogs.answer(ch::file_selector::kGetDirectoryPath, QCborValue(chosen));
  RVSingleDirectorySelector* selector = make();
  // With no path the field carries the hint and the text shows the label; once a folder is chosen,
  // the label moves to the field and the text shows the path.
  EXPECT_EQ(selector->field()->label(), "Select output folder");
  EXPECT_EQ(selector->pathText()->text(), "Output folder");
  EXPECT_FALSE(selector->pathTooltip()->active());

  selector->choose();
  ASSERT_TRUE(waitUntil([&] { return !selected.empty(); }));
  EXPECT_EQ(dialogStart(), QDir(tmp.path()).canonicalPath());
  EXPECT_EQ(selected, std::vector<QString>{chosen});
  EXPECT_EQ(app->cookies["last.folder"], chosen.toStdString());
  EXPECT_EQ(selector->path(), chosen);
  EXPECT_EQ(selector->pathText()->text(), chosen);
  EXPECT_EQ(selector->resolvedPath(), tmp.path() + "/b");
  EXPECT_EQ(selector->pathTooltip()->text(), tmp.path() + "/b");
  EXPECT_EQ(selector->field()->label(), "Output folder");
  EXPECT_FALSE(selector->busy());
  EXPECT_FALSE(selector->field()->disabled());
}

TEST_F(SelectorTest, GivenDirectoryIsShownAndStartsTheDialog) {
  dialogs.answer(ch::file_selector::kGetDirectoryPath, QCborValue());
  RVSingleDirectorySelector* selector = make(tmp.path());
  EXPECT_EQ(selector->path(), tmp.path());
  selector->choose();
  // The call count shows that the dialog was asked, and busy() that the choice has ended; neither
  // alone shows both.
  ASSERT_TRUE(waitUntil([&] { return dialogCalls() == 1 && !selector->busy(); }));
  EXPECT_EQ(dialogStart(), QDir(tmp.path()).canonicalPath());
}

// The first choice, nothing shown and nothing remembered: the dialog is
// given no start, so it never opens in the folder the program was started
// from.
TEST_F(SelectorTest, TheFirstChoiceLeavesTheStartToTheDialog) {
  dialogs.answer(ch::file_selector::kGetDirectoryPath, QCborValue());
  RVSingleDirectorySelector* selector = make();
  selector->choose();
  ASSERT_TRUE(waitUntil([&] { return dialogCalls() == 1 && !selector->busy(); }));
  EXPECT_TRUE(dialogs.callsOf(ch::file_selector::kGetDirectoryPath)
                  .at(0)
                  .argument(ch::args::kInitialDirectory)
                  .isUndefined());
}

TEST_F(SelectorTest, CancelChangesNothing) {
  app->cookies["last.folder"] = tmp.path().toStdString();
  dialogs.answer(ch::file_selector::kGetDirectoryPath, QCborValue());
  RVSingleDirectorySelector* selector = make();
  selector->choose();
  ASSERT_TRUE(waitUntil([&] { return dialogCalls() == 1 && !selector->busy(); }));
  // One more pass over the event loop lets a late callback or cookie write show up before the
  // checks that nothing happened.
  QApplication::processEvents();
  // The remembered folder is never shown as the selection, so the path stays empty although the
  // cookie is set.
  EXPECT_TRUE(selector->path().isEmpty());
  EXPECT_EQ(app->sets, 0);
  EXPECT_TRUE(selected.empty());
  EXPECT_EQ(reported, 0);
}

TEST_F(SelectorTest, PressesWhileTheDialogIsOpenDoNothing) {
  platform_engine::Reply pending;
  // The reply is stored instead of answered, which keeps the dialog open until the test completes
  // it.
  dialogs.handle(
      ch::file_selector::kGetDirectoryPath,
      [&](const platform_engine::MethodCall&, platform_engine::Reply reply) { pending = reply; });
  RVSingleDirectorySelector* selector = make(tmp.path());
  selector->folderButton()->button()->click();
  ASSERT_TRUE(waitUntil([&] { return dialogCalls() == 1; }));
  EXPECT_TRUE(selector->busy());
  // Only the field is disabled while busy. The button and the row stay enabled, so the presses
  // below do reach the selector and must be turned away by its busy state.
  EXPECT_TRUE(selector->field()->disabled());
  EXPECT_FALSE(selector->folderButton()->disabled());
  EXPECT_FALSE(selector->row()->disabled());
  selector->folderButton()->button()->click();
  selector->choose();
  QApplication::processEvents();
  EXPECT_EQ(dialogCalls(), 1u);

  pending.success(QCborValue(tmp.path()));
  ASSERT_TRUE(waitUntil([&] { return !selected.empty(); }));
  EXPECT_FALSE(selector->busy());
  EXPECT_FALSE(selector->field()->disabled());
}

TEST_F(SelectorTest, EveryFailedChoiceLeavesTheButtonWorking) {
  struct Case {
    const char* name;
    MethodResult dialogAnswer;
    QString directory;
  };
  // The first case fails in the dialog's reply. The second fails earlier, when the start folder is
  // tested, so its dialog answer plays no part in the error.
  const Case cases[] = {
      {"dialog failed", MethodResult::error("boom", "the dialog broke"), ""},
      {"existence test failed", MethodResult::success(QCborValue()), QString(5000, 'a')},
  };
  for (const Case& c : cases) {
    dialogs.answer(ch::file_selector::kGetDirectoryPath, c.dialogAnswer);
    // Cleared for each case, or the wait below would pass on the previous case's error.
    reported = 0;
    RVSingleDirectorySelector* selector = make(c.directory);
    selector->choose();
    ASSERT_TRUE(waitUntil([&] { return reported > 0; })) << c.name;
    EXPECT_FALSE(selector->busy()) << c.name;
    EXPECT_FALSE(selector->field()->disabled()) << c.name;
    // The button still starts a choice.
    dialogs.answer(ch::file_selector::kGetDirectoryPath, QCborValue(tmp.path()));
    // Replaces the 5000-character path, which would make the second attempt fail the same way.
    selector->setDirectory(tmp.path());
    selector->choose();
    ASSERT_TRUE(waitUntil([&] { return !selected.empty(); })) << c.name;
    selected.clear();
  }
}

TEST_F(SelectorTest, WithoutAnApplicationPressingReportsAndStaysIdle) {
  RVSingleDirectorySelector* selector = make(std::nullopt, /*withApplication=*/false);
  selector->choose();
  // Checked straight after choose() with no wait: the missing application has to be reported
  // within the call itself.
  EXPECT_EQ(reported, 1);
  EXPECT_FALSE(selector->busy());
  EXPECT_EQ(dialogCalls(), 0u);
}

TEST_F(SelectorTest, DisabledSelectorTakesNoPressAndDimsTheWholeRow) {
  RVSingleDirectorySelector* selector = make(tmp.path());
  selector->setDisabled(true);
  // Disabling acts on the whole row, unlike the busy state, which leaves the row enabled.
  EXPECT_TRUE(selector->row()->disabled());
  EXPECT_DOUBLE_EQ(selector->row()->ownOpacity(), 0.5);
  selector->choose();
  QApplication::processEvents();
  EXPECT_EQ(dialogCalls(), 0u);
  EXPECT_FALSE(selector->busy());
}

}  // namespace
}  // namespace pkg_widgets
