/*
 * Checks the host's parts inside the test process, with a real view controller in place of a fake.
 * Registration is judged by what the controller recorded: names requested, registrars still alive
 * and channels set up. The window and delegate tests build a MainWindow, set its frame and then
 * call awakeFromNib, the order the program itself uses. The last test runs the event loop, so a
 * QApplication must already exist.
 */
#include "host/app_delegate.h"
#include "host/main_window.h"
#include "host/register_generated_plugins.h"

#include <platform_engine/channels.h>
#include <platform_engine/view_controller.h>
#include <platform_plugins/plugins.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

namespace host {
namespace {

using namespace platform_plugins;

TEST(RegisterGeneratedPlugins, RequestsOneRegistrarPerPluginInTheFixedOrder) {
  platform_engine::ViewController view;
  RegisterGeneratedPlugins(view);

  // The names are written out here again, so a reordered, missing or added registration shows up
  // as a difference.
  const QStringList order{
      kDeviceInformationPlugin, kFilePickerPlugin,   kFileSelectorPlugin, kEngineContextPlugin,
      kOpenFilePlugin,          kFolderOpenerPlugin, kPdfiumPlugin,       kScreenInformationPlugin,
      kPreferencesPlugin,       kDragAndDropPlugin,  kUrlLauncherPlugin,  kWindowManagerPlugin};
  EXPECT_EQ(view.requestedPlugins(), order);

  // The seventh gets a registrar that is released at once and sets up nothing.
  EXPECT_FALSE(view.registrarAlive(kPdfiumPlugin));
  EXPECT_TRUE(view.channelsOfPlugin(kPdfiumPlugin).isEmpty());

  // Every other plug-in keeps its own registrar with its own channels.
  QStringList allChannels;
  for (const QString& name : order) {
    // The rasteriser has no live registrar and no channels, so the checks below would fail for it.
    if (name == QLatin1String(kPdfiumPlugin)) continue;
    EXPECT_TRUE(view.registrarAlive(name)) << qPrintable(name);
    QStringList channels = view.channelsOfPlugin(name);
    EXPECT_FALSE(channels.isEmpty()) << qPrintable(name);
    allChannels << channels;
  }
  namespace ch = platform_engine::channels;
  // Eleven plug-ins, each with at least one channel, must add up to these eleven entries, so each
  // one sets up exactly one channel.
  EXPECT_EQ(allChannels,
            (QStringList{ch::kDeviceInfo, ch::kFilePicker, ch::kFileSelector, ch::kEngineContext,
                         ch::kOpenFile, ch::kFolderOpener, ch::kScreenInfo, ch::kPreferences,
                         ch::kDragAndDrop, ch::kUrlLauncher, ch::kWindowManager}));
  // A plug-in name can be registered once only.
  EXPECT_EQ(view.registrarForPlugin(kPreferencesPlugin), nullptr);
}

TEST(MainWindow, KeepsItsFrameWhenTheContentIsInstalled) {
  MainWindow window;
  const QRect frame(100, 120, 900, 500);
  // Must come before awakeFromNib, which reads the geometry first and puts it back after setting
  // the central widget.
  window.setGeometry(frame);
  window.awakeFromNib();
  ASSERT_NE(window.viewController(), nullptr);
  EXPECT_EQ(window.centralWidget(), window.viewController());
  EXPECT_EQ(window.geometry(), frame);
  // Twelve counts the rasteriser too, as its registrar is requested even though it is released at
  // once.
  EXPECT_EQ(window.viewController()->requestedPlugins().size(), 12);
}

TEST(AppDelegate, AnswersYesToBothQuestions) {
  AppDelegate delegate;
  EXPECT_TRUE(delegate.applicationShouldTerminateAfterLastWindowClosed());
  EXPECT_TRUE(delegate.applicationSupportsSecureRestorableState());
}

TEST(AppDelegate, ClosingTheLastWindowEndsTheApplication) {
  auto* app = qApp;
  // Qt has this setting on by default; switching it off first makes the test depend on install()
  // turning it on.
  app->setQuitOnLastWindowClosed(false);
  AppDelegate().install(*app);

  MainWindow window;
  window.setGeometry(QRect(0, 0, 640, 400));
  window.awakeFromNib();
  window.show();
  // The close has to happen inside exec(): a quit asked for before the loop runs would be lost.
  QTimer::singleShot(0, &window, [&] { window.close(); });
  // Fails the test instead of hanging when closing does not end the loop.
  QTimer guard;
  guard.setSingleShot(true);
  // Exit code 99 differs from the 0 expected below, so a time-out cannot pass as a normal end.
  QObject::connect(&guard, &QTimer::timeout, app, [app] { app->exit(99); });
  guard.start(10000);
  EXPECT_EQ(app->exec(), 0);
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace host
