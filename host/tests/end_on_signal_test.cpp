// The signals that end the program, raised in the test's own process: each
// reaches the event loop as an end request for the window, never as the
// system's own ending.
#include "host/end_on_signal.h"
#include "host/main_window.h"

#include <platform_engine/channels.h>
#include <platform_engine/testing.h>
#include <platform_engine/view_controller.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCborMap>
#include <QDialog>
#include <QTimer>
#include <csignal>

namespace host {
namespace {

namespace ch = platform_engine::channels;
namespace ev = ch::window_manager_events;
using platform_engine::testing::callAndWait;
using platform_engine::testing::FakeChannel;
using platform_engine::testing::waitUntil;

// The window as the host makes it, its plug-ins registered; the application
// is a fake that listens to the window manager's events.
class EndOnSignalTest : public ::testing::Test {
 protected:
  EndOnSignalTest() {
    window.setGeometry(QRect(0, 0, 640, 480));
    window.awakeFromNib();
    events.answer(ev::kTerminate, QCborValue());
    events.answer(ev::kClose, QCborValue());
    window.show();
  }
  void preventClose(bool prevent) {
    ASSERT_TRUE(
        callAndWait(ch::kWindowManager, ch::window_manager::kSetPreventClose,
                    QCborMap{{QLatin1String(ch::window_manager::kIsPreventCloseArg), prevent}})
            .isSuccess());
  }
  std::size_t told() const { return events.callsOf(ev::kTerminate).size(); }

  MainWindow window;
  FakeChannel events{ch::kWindowManagerEvents};
};

// With prevent-close on, the application decides: it is told, and the window
// stays until it closes it. Not a close that asks first.
TEST_F(EndOnSignalTest, EachSignalTellsTheApplicationToEndWithoutAsking) {
  preventClose(true);
  for (const int signal : EndOnSignal::kSignals) {
    SCOPED_TRACE(signal);
    const std::size_t before = told();
    EndOnSignal ending(window);
    ASSERT_EQ(std::raise(signal), 0);
    ASSERT_TRUE(waitUntil([&] { return told() == before + 1; }));
    QApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(events.callsOf(ev::kClose).empty());
  }
}

// Without prevent-close the window closes at once, as its close button
// would close it.
TEST_F(EndOnSignalTest, WithoutPreventCloseTheWindowClosesAtOnce) {
  preventClose(false);
  EndOnSignal ending(window);
  ASSERT_EQ(std::raise(SIGTERM), 0);
  // The application is told over its channel, which may answer after the
  // window has gone.
  EXPECT_TRUE(waitUntil([&] { return !window.isVisible() && told() > 0; }, 30'000));
  EXPECT_EQ(told(), 1u);
}

// A dialog that waits for an answer is refused first: nobody will give one.
TEST_F(EndOnSignalTest, ADialogWaitingForAnAnswerIsRefused) {
  preventClose(true);
  EndOnSignal ending(window);
  QDialog dialog(&window);
  QTimer::singleShot(0, &dialog, [] { std::raise(SIGTERM); });
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  EXPECT_TRUE(waitUntil([&] { return told() == 1; }));
}

// A signal ignored by whoever started the program (nohup) stays ignored, and
// at the end each signal has its earlier handling back.
TEST_F(EndOnSignalTest, LeavesIgnoredSignalsIgnoredAndRestoresTheRest) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGHUP, &ignore, &before), 0);
  {
    EndOnSignal ending(window);
    ASSERT_EQ(std::raise(SIGHUP), 0);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(told(), 0u);
    struct sigaction now {};
    ::sigaction(SIGTERM, nullptr, &now);
    EXPECT_NE(now.sa_handler, SIG_DFL);
  }
  struct sigaction after {};
  ::sigaction(SIGHUP, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_IGN);
  ::sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_DFL);
  ::sigaction(SIGHUP, &before, nullptr);
}

}  // namespace
}  // namespace host
