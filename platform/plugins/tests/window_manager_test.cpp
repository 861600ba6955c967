/*
 * Drives the window manager plugin through its method channel and checks what happens to a real
 * QMainWindow. Each test gets a fresh window, not yet shown, whose central widget is the view that
 * the plugin is registered on. Commands and queries go out through call() and are answered before
 * the test goes on. Close notifications travel on a separate channel, where a FakeChannel plays
 * the application, and the tests wait for them with waitUntil().
 */
#include <platform_engine/channels.h>
#include <platform_engine/testing.h>
#include <platform_engine/view_controller.h>
#include <platform_plugins/plugins.h>

#include <gtest/gtest.h>

#include <QCborMap>
#include <QMainWindow>

namespace platform_plugins {
namespace {

namespace ch = platform_engine::channels;
namespace wm = ch::window_manager;
using platform_engine::MethodResult;
using platform_engine::testing::callAndWait;
using platform_engine::testing::FakeChannel;
using platform_engine::testing::waitUntil;

class WindowManager : public ::testing::Test {
 protected:
  WindowManager() {
    // setCentralWidget() hands the view to the window, which deletes it, so the raw pointer is
    // only borrowed and must not be deleted here.
    view = new platform_engine::ViewController;
    window.setCentralWidget(view);
    registerWindowManager(view->registrarForPlugin(kWindowManagerPlugin));
  }

  // Waits for the plugin's answer, so a test can look at the window on its next line. With no
  // arguments given, an empty map is sent, which RefusesBadArguments uses for a title call that
  // lacks its title.
  MethodResult call(const char* method, QCborMap arguments = {}) {
    return callAndWait(ch::kWindowManager, method, arguments);
  }

  QMainWindow window;
  platform_engine::ViewController* view;
};

TEST_F(WindowManager, SetsUpAndShowsTheWindowLikeTheStartUp) {
  QCborMap size{{QLatin1String(ch::args::kWidth), 1280}, {QLatin1String(ch::args::kHeight), 720}};
  ASSERT_TRUE(call(wm::kEnsureInitialized).isSuccess());
  ASSERT_TRUE(call(wm::kWaitUntilReadyToShow).isSuccess());
  ASSERT_TRUE(
      call(wm::kSetTitleBarStyle,
           QCborMap{{QLatin1String(wm::kTitleBarStyleArg), QLatin1String(wm::kTitleBarNormal)},
                    {QLatin1String(wm::kWindowButtonVisibilityArg), true}})
          .isSuccess());
  // The window has not been shown yet, and the state queries must already answer with false.
  EXPECT_FALSE(call(wm::kIsFullScreen).value().toBool());
  EXPECT_FALSE(call(wm::kIsMaximized).value().toBool());
  EXPECT_FALSE(call(wm::kIsMinimized).value().toBool());
  ASSERT_TRUE(call(wm::kSetMinimumSize, size).isSuccess());
  ASSERT_TRUE(call(wm::kSetSkipTaskbar, QCborMap{{QLatin1String(wm::kIsSkipTaskbarArg), false}})
                  .isSuccess());
  ASSERT_TRUE(call(wm::kSetTitle,
                   QCborMap{{QLatin1String(ch::args::kTitle), QStringLiteral("KORVO vantor")}})
                  .isSuccess());
  ASSERT_TRUE(call(wm::kShow).isSuccess());
  ASSERT_TRUE(call(wm::kFocus).isSuccess());
  ASSERT_TRUE(call(wm::kSetSize, size).isSuccess());

  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("KORVO vantor"));
  EXPECT_EQ(window.minimumSize(), QSize(1280, 720));
  EXPECT_EQ(window.size(), QSize(1280, 720));
  EXPECT_FALSE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_FALSE(call(wm::kIsSkipTaskbar).value().toBool());
  EXPECT_EQ(call(wm::kGetTitle).value().toString(), QStringLiteral("KORVO vantor"));
  // The whole map is compared, so the answer must hold just the width and height keys with the
  // values that were set.
  EXPECT_EQ(call(wm::kGetSize).value().toMap(), size);
}

TEST_F(WindowManager, RefusesBadArguments) {
  // The width is negative and the height is absent here.
  EXPECT_FALSE(call(wm::kSetSize, QCborMap{{QLatin1String(ch::args::kWidth), -5}}).isSuccess());
  EXPECT_FALSE(call(wm::kSetTitle).isSuccess());
  EXPECT_FALSE(call(wm::kSetTitleBarStyle,
                    QCborMap{{QLatin1String(wm::kTitleBarStyleArg), QStringLiteral("fancy")}})
                   .isSuccess());
}

TEST_F(WindowManager, PreventCloseKeepsTheWindowAndDeliversTheCloseEvent) {
  FakeChannel events(ch::kWindowManagerEvents);
  events.answer(ch::window_manager_events::kClose, QCborValue());
  window.show();
  ASSERT_TRUE(call(wm::kSetPreventClose, QCborMap{{QLatin1String(wm::kIsPreventCloseArg), true}})
                  .isSuccess());
  EXPECT_TRUE(call(wm::kIsPreventClose).value().toBool());

  // QWidget::close() returns false when the close event is ignored, which is how the prevented
  // close shows up on the Qt side.
  EXPECT_FALSE(window.close());
  ASSERT_TRUE(
      waitUntil([&] { return !events.callsOf(ch::window_manager_events::kClose).empty(); }));
  EXPECT_TRUE(window.isVisible());

  // Prevention is still switched on at this point, so destroying has to take the window away in
  // spite of it.
  ASSERT_TRUE(call(wm::kDestroy).isSuccess());
  EXPECT_FALSE(window.isVisible());
}

TEST_F(WindowManager, WithoutPreventCloseTheWindowClosesAndListenersHearIt) {
  FakeChannel events(ch::kWindowManagerEvents);
  events.answer(ch::window_manager_events::kClose, QCborValue());
  window.show();
  ASSERT_TRUE(call(wm::kClose).isSuccess());
  EXPECT_FALSE(window.isVisible());
  // The window is already hidden here, yet the listener must still be told of the close.
  EXPECT_TRUE(
      waitUntil([&] { return !events.callsOf(ch::window_manager_events::kClose).empty(); }));
}

TEST_F(WindowManager, LeavesFullScreenMaximisedAndMinimisedStates) {
  window.show();
  struct Case {
    const char* enter;
    const char* query;
    const char* leave;
    QCborMap leaveArguments;
  };
  // Full screen is not in this table because one method both enters and leaves it, depending on
  // its argument. It is checked after the loop.
  const Case cases[] = {
      {wm::kMaximize, wm::kIsMaximized, wm::kUnmaximize, {}},
      {wm::kMinimize, wm::kIsMinimized, wm::kRestore, {}},
  };
  for (const Case& c : cases) {
    // A failed command stops the test, since the query after it would say nothing useful. A wrong
    // state is only recorded, with the method's name.
    ASSERT_TRUE(call(c.enter).isSuccess());
    EXPECT_TRUE(call(c.query).value().toBool()) << c.enter;
    ASSERT_TRUE(call(c.leave, c.leaveArguments).isSuccess());
    EXPECT_FALSE(call(c.query).value().toBool()) << c.leave;
  }
  QCborMap on{{QLatin1String(wm::kIsFullScreenArg), true}};
  QCborMap off{{QLatin1String(wm::kIsFullScreenArg), false}};
  ASSERT_TRUE(call(wm::kSetFullScreen, on).isSuccess());
  EXPECT_TRUE(call(wm::kIsFullScreen).value().toBool());
  ASSERT_TRUE(call(wm::kSetFullScreen, off).isSuccess());
  EXPECT_FALSE(call(wm::kIsFullScreen).value().toBool());
}

}  // namespace
}  // namespace platform_plugins
