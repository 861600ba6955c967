/*
 * Tries AppLoader on a good library, on ones with a wrong ABI version or no code symbol, and on a
 * missing path. The entry point of the good library counts its calls and keeps the view it got,
 * and the tests read both back from the loaded copy through symbolOf().
 */
#include <platform_engine/app_loader.h>
#include <platform_engine/view_controller.h>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <dlfcn.h>

namespace platform_engine {
namespace {

template <typename T>
T* symbolOf(const char* library, const char* name) {
  // The loader keeps an accepted library open, so this finds the same copy.
  void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
  // Null means the library isn't loaded; RTLD_NOLOAD doesn't load it anew, so the counters read
  // are the ones the run changed.
  return handle ? static_cast<T*>(dlsym(handle, name)) : nullptr;
}

TEST(AppLoader, RefusesLibrariesItCannotTrust) {
  struct Case {
    const char* path;
    const char* reason;
  };
  const Case cases[] = {
      {LOADER_APP_WRONG_ABI, "ABI version 999"},
      {LOADER_APP_NO_CODE, "no code symbol ardentis_app_code"},
      {"/nonexistent/libApp.so", "cannot load the application library"},
  };
  for (const Case& c : cases) {
    LoadedApp app = AppLoader::load(QString::fromUtf8(c.path));
    EXPECT_FALSE(app.ok) << c.path;
    EXPECT_EQ(app.code, nullptr) << c.path;
    EXPECT_TRUE(app.error.contains(QLatin1String(c.reason))) << qPrintable(app.error);
  }
  // A refused library is closed again.
  EXPECT_EQ(dlopen(LOADER_APP_WRONG_ABI, RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST(AppLoader, RunRefusesAWrongAbiOnStandardErrorWithoutCallingIt) {
  ::testing::internal::CaptureStderr();
  // The view may be null because the entry point isn't reached.
  int status = AppLoader::run(QString::fromUtf8(LOADER_APP_WRONG_ABI), nullptr);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(status, 0);
  EXPECT_NE(err.find("ABI version 999"), std::string::npos) << err;
}

TEST(AppLoader, RunsTheEntryPointOfAGoodLibraryOnce) {
  ViewController view;
  // 42 differs from the 1 that run() gives for a refused library, so it must come from the entry
  // point.
  EXPECT_EQ(view.runApplication(QString::fromUtf8(LOADER_APP_GOOD)), 42);
  auto* calls = symbolOf<int>(LOADER_APP_GOOD, "loader_app_calls");
  auto* seen = symbolOf<ViewController*>(LOADER_APP_GOOD, "loader_app_view");
  ASSERT_TRUE(calls && seen);
  EXPECT_EQ(*calls, 1);
  EXPECT_EQ(*seen, &view);

  // Loading again finds the open library and doesn't run the entry point.
  LoadedApp app = AppLoader::load(QString::fromUtf8(LOADER_APP_GOOD));
  ASSERT_TRUE(app.ok) << qPrintable(app.error);
  EXPECT_STREQ(app.data->package_name, "loader-test");
  EXPECT_EQ(app.data->abi_version, kArdentisAppAbiVersion);
}

TEST(AppLoader, DefaultPathIsBesideTheExecutable) {
  QString path = AppLoader::defaultLibraryPath();
  EXPECT_TRUE(path.endsWith(QStringLiteral("/libApp.so"))) << qPrintable(path);
  EXPECT_TRUE(path.startsWith(QCoreApplication::applicationDirPath())) << qPrintable(path);
}

}  // namespace
}  // namespace platform_engine
