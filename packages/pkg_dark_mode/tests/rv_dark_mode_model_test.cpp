/*
 * Runs the model against a fake preferences channel and compares the resulting mode, the number of
 * notifications and what the store holds afterwards. Answers can arrive after the call that asked
 * for them, so the tests wait for a future or a write count before they judge the result. Where a
 * log message matters, a thread record sink collects it.
 */
#include "pkg_dark_mode/rv_dark_mode_model.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <map>
#include <optional>
#include <vector>

#include "pkg_core/logging.h"
#include "pkg_core_ui/rv_platform_exception.h"
#include "platform_engine/channels.h"
#include "platform_engine/testing.h"

namespace pkg_dark_mode {
namespace {

namespace ch = platform_engine::channels;
using platform_engine::MethodCall;
using platform_engine::MethodResult;
using platform_engine::Reply;

// The preferences channel, holding "theme.mode" when a test stores one.
class FakeStore {
 public:
  explicit FakeStore(std::optional<QString> stored) {
    if (stored) values["theme.mode"] = *stored;
    channel.handle(ch::preferences::kGetString, [this](const MethodCall& call, Reply reply) {
      auto it = values.find(call.argument(ch::args::kKey).toString());
      // A missing key is answered with a CBOR null, which has to reach the model as an empty
      // optional for the case without a stored mode to pass.
      reply.success(it == values.end() ? QCborValue(nullptr) : QCborValue(it->second));
    });
    channel.handle(ch::preferences::kSetString, [this](const MethodCall& call, Reply reply) {
      values[call.argument(ch::args::kKey).toString()] = call.argument(ch::args::kValue).toString();
      ++writes;
      reply.success(true);
    });
  }
  std::map<QString, QString> values;
  int writes = 0;
  // Declared last, so it is built after and destroyed before the values and the counter that its
  // handlers use through this.
  platform_engine::testing::FakeChannel channel{ch::kPreferences};
};

void settle(QFuture<void> future) {
  // A failed ASSERT returns from this helper only; the calling test goes on with its next line.
  ASSERT_TRUE(platform_engine::testing::waitUntil([&] { return future.isFinished(); }));
  QCoreApplication::processEvents();  // the store's answer to a write
}

TEST(RVDarkModeModelTest, LoadAppliesTheStoredMode) {
  struct Case {
    std::optional<QString> stored;
    ThemeMode mode;
    int notifications;
    std::optional<QString> storedAfter;
  };
  // The model starts light, so "light" needs no toggle and gives no notification, while "dark"
  // takes one toggle, one notification and a write of the same text.
  const Case cases[] = {
      {std::nullopt, ThemeMode::light, 0, std::nullopt},
      {"dark", ThemeMode::dark, 1, "dark"},
      {"light", ThemeMode::light, 0, "light"},
      // "system" differs from light, and a toggle from light gives dark.
      {"system", ThemeMode::dark, 1, "dark"},
  };
  for (const Case& c : cases) {
    FakeStore store(c.stored);
    RVDarkModeModel model;
    int notifications = 0;
    model.addListener([&] { ++notifications; });
    settle(model.load());
    EXPECT_EQ(model.themeMode(), c.mode) << c.stored.value_or("(none)").toStdString();
    EXPECT_EQ(notifications, c.notifications);
    auto it = store.values.find("theme.mode");
    EXPECT_EQ(it == store.values.end() ? std::nullopt : std::optional<QString>(it->second),
              c.storedAfter);
  }
}

TEST(RVDarkModeModelTest, UnknownStoredTextIsLoggedAndChangesNothing) {
  // "Dark" differs from a valid name only in its capital letter, which shows that the comparison
  // is case-sensitive.
  for (const char* text : {"blue", "Dark"}) {
    FakeStore store{QString(text)};
    std::vector<pkg_core::LogRecord> records;
    pkg_core::setThreadRecordSink([&](const pkg_core::LogRecord& r) { records.push_back(r); });
    RVDarkModeModel model;
    int notifications = 0;
    model.addListener([&] { ++notifications; });
    auto loaded = model.load();
    settle(loaded);
    // The sink refers to the local records, so it is removed before an ASSERT in this body can
    // leave the iteration.
    pkg_core::resetThreadRecordSink();
    // waitForFinished() rethrows an exception stored in the future, so this proves that a bad text
    // does not fail the load.
    EXPECT_NO_THROW(loaded.waitForFinished());
    EXPECT_EQ(model.themeMode(), ThemeMode::light);
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(store.writes, 0);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, pkg_core::Level::SEVERE);
    EXPECT_EQ(records[0].message, std::string("No theme mode named \"") + text + "\"");
  }
}

TEST(RVDarkModeModelTest, ToggleTwiceReturnsAndStores) {
  FakeStore store(std::nullopt);
  RVDarkModeModel model;
  int notifications = 0;
  model.addListener([&] { ++notifications; });
  model.toggleMode();
  EXPECT_EQ(model.themeMode(), ThemeMode::dark);
  EXPECT_EQ(notifications, 1);  // at once, not waiting for the store
  model.toggleMode();
  EXPECT_EQ(model.themeMode(), ThemeMode::light);
  // toggleMode does not wait for its writes; the stored text is final only after both have
  // arrived, "dark" and then "light".
  ASSERT_TRUE(platform_engine::testing::waitUntil([&] { return store.writes == 2; }));
  EXPECT_EQ(store.values["theme.mode"], "light");
  EXPECT_EQ(notifications, 2);
}

TEST(RVDarkModeModelTest, FailingStoreFailsLoadAndKeepsTheMode) {
  // A bare channel is enough here: the read fails, so the model never gets as far as a write.
  platform_engine::testing::FakeChannel store(ch::kPreferences);
  store.answer(ch::preferences::kGetString, MethodResult::error("io", "disk gone"));
  RVDarkModeModel model;
  EXPECT_THROW(platform_engine::testing::await(model.load()), pkg_core_ui::RVPlatformException);
  EXPECT_EQ(model.themeMode(), ThemeMode::light);
}

TEST(RVDarkModeModelTest, ModeNames) {
  for (ThemeMode mode : {ThemeMode::system, ThemeMode::light, ThemeMode::dark}) {
    EXPECT_EQ(themeModeFromName(themeModeName(mode)), mode);
  }
  EXPECT_EQ(themeModeFromName("LIGHT"), std::nullopt);
  EXPECT_EQ(themeModeFromName(""), std::nullopt);
}

}  // namespace
}  // namespace pkg_dark_mode
