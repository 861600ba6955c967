/*
 * Tests the preferences wrapper against an in-memory store behind a fake platform channel. Writes
 * go through the channel's set methods into a map and reads come back from it, so tests can
 * compare what was sent with what is returned. Absent keys and values of another type read as
 * nullopt, while a channel that nobody answers raises RVPlatformException.
 */
#include "pkg_core_ui/rv_preferences.h"

#include <gtest/gtest.h>

#include <QCborMap>
#include <map>

#include "pkg_core_ui/rv_platform_exception.h"
#include "platform_engine/channels.h"
#include "platform_engine/testing.h"
#include "rv_log_capture.h"

namespace pkg_core_ui {
namespace {

namespace ch = platform_engine::channels;
using platform_engine::MethodCall;
using platform_engine::Reply;

using platform_engine::testing::await;

// A preferences store in memory, answering like the platform's.
class FakePreferences {
 public:
  FakePreferences() {
    // One handler serves both the text and the boolean getter and returns the value as stored, so
    // telling the types apart is left to RVPreferences.
    auto get = [this](const MethodCall& call, Reply reply) {
      auto it = values.find(call.argument(ch::args::kKey).toString());
      // An absent key is answered with success and null, not with an error; that is how "missing"
      // becomes nullopt.
      reply.success(it == values.end() ? QCborValue(nullptr) : it->second);
    };
    auto set = [this](const MethodCall& call, Reply reply) {
      values[call.argument(ch::args::kKey).toString()] = call.argument(ch::args::kValue);
      reply.success(true);
    };
    channel.handle(ch::preferences::kGetString, get);
    channel.handle(ch::preferences::kGetBool, get);
    channel.handle(ch::preferences::kSetString, set);
    channel.handle(ch::preferences::kSetBool, set);
  }
  // Declared before channel because the channel's handlers use this map through this; the channel
  // is then destroyed first. Those handlers also mean that the object must not be moved or copied.
  std::map<QString, QCborValue> values;
  platform_engine::testing::FakeChannel channel{ch::kPreferences};
};

TEST(RVPreferencesTest, StoresTextsAndFlags) {
  FakePreferences store;
  await(RVPreferences::set("userlocale", QStringLiteral("en_US")));
  await(RVPreferences::set("outputPerFile", true));
  EXPECT_EQ(store.values["userlocale"].toString(), "en_US");
  EXPECT_EQ(await(RVPreferences::getString("userlocale")), std::optional<QString>("en_US"));
  EXPECT_EQ(await(RVPreferences::getBool("outputPerFile")), std::optional<bool>(true));
  EXPECT_EQ(await(RVPreferences::getString("missing")), std::nullopt);
  EXPECT_EQ(await(RVPreferences::getBool("missing")), std::nullopt);
  EXPECT_EQ(await(RVPreferences::getBool("userlocale")), std::nullopt);  // holds no boolean
}

TEST(RVPreferencesTest, OtherValueTypesStoreNothing) {
  FakePreferences store;
  RVLogCapture log;
  await(RVPreferences::set("count", 42));
  // An integer is turned down before anything is sent, so the channel has seen no call and the
  // only trace is the log record. This check has to come before the getString below, which does
  // make a call.
  EXPECT_TRUE(store.channel.calls().empty());
  EXPECT_EQ(log.messages("RVPreferences", pkg_core::Level::SEVERE),
            std::vector<std::string>{"Invalid Type"});
  EXPECT_EQ(await(RVPreferences::getString("count")), std::nullopt);
}

TEST(RVPreferencesTest, MissingStoreFailsEveryCall) {
  try {
    // No FakePreferences exists in this test, so nothing answers the channel and the call fails as
    // not implemented instead of returning nullopt.
    await(RVPreferences::getString("userlocale"));
    FAIL() << "expected a failure";
  } catch (const RVPlatformException& e) {
    EXPECT_EQ(e.code(), platform_engine::kErrorNotImplemented);
  }
  EXPECT_THROW(await(RVPreferences::set("userlocale", QStringLiteral("nl_NL"))),
               RVPlatformException);
}

}  // namespace
}  // namespace pkg_core_ui
