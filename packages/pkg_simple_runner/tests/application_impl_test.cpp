/*
 * Checks the cookie calls of ApplicationImpl and the listeners of the window manager against fake
 * platform channels. The cookie tests put a FakeChannel behind the preferences, with or without
 * handlers, and wait with waitUntil() for callbacks that set a flag. The window test works the
 * other way round: it sends events in and compares what two Recorder objects noted.
 */
#include <gtest/gtest.h>

#include <QCborMap>
#include <map>

#include <platform_engine/channels.h>
#include <platform_engine/testing.h>

#include "pkg_simple_runner/application_impl.h"
#include "pkg_simple_runner/rv_window_manager.h"

namespace pkg_simple_runner {
namespace {

namespace ch = platform_engine::channels;
using platform_engine::MethodCall;
using platform_engine::Reply;
using platform_engine::testing::FakeChannel;
using platform_engine::testing::waitUntil;

// A preferences store in memory behind the preferences channel.
struct FakePreferences {
  std::map<QString, QString> values;
  // Declared after the map, so it is destroyed before the values its handlers use.
  FakeChannel channel{ch::kPreferences};
  FakePreferences() {
    channel.handle(ch::preferences::kGetString, [this](const MethodCall& call, Reply reply) {
      auto it = values.find(call.argument(ch::args::kKey).toString());
      // An unknown key is answered with a successful null and not with an error, which is the case
      // a missing cookie has to handle.
      reply.success(it == values.end() ? QCborValue(QCborValue::Null) : QCborValue(it->second));
    });
    channel.handle(ch::preferences::kSetString, [this](const MethodCall& call, Reply reply) {
      values[call.argument(ch::args::kKey).toString()] = call.argument(ch::args::kValue).toString();
      reply.success(true);
    });
  }
};

TEST(ApplicationImplTest, CookiesLiveInThePreferencesAndAMissingOneIsEmpty) {
  FakePreferences preferences;
  ApplicationImpl application;
  struct Got {
    bool done = false;
    // Starts as a word no test stores, so the empty string expected for a missing cookie can only
    // come from the callback.
    std::string value = "unset";
    bool failed = false;
  };
  // Turns the asynchronous call into a blocking one, waiting because the callback writes into a
  // local variable.
  auto get = [&](const std::string& key) {
    Got got;
    application.getCookie(key, [&](std::string value, std::exception_ptr error) {
      got = {true, std::move(value), error != nullptr};
    });
    EXPECT_TRUE(waitUntil([&] { return got.done; }));
    return got;
  };
  Got missing = get("userlocale");
  EXPECT_EQ(missing.value, "");
  EXPECT_FALSE(missing.failed);

  bool stored = false;
  application.setCookie("userlocale", "nl_NL", [&](std::exception_ptr error) {
    EXPECT_FALSE(error);
    stored = true;
  });
  ASSERT_TRUE(waitUntil([&] { return stored; }));
  // Reads the map directly, which shows that the key reaches the store unchanged; the next line
  // takes the same value back through getCookie().
  EXPECT_EQ(preferences.values["userlocale"], "nl_NL");
  EXPECT_EQ(get("userlocale").value, "nl_NL");
}

TEST(ApplicationImplTest, AStoreThatIsNotThereFailsTheCall) {
  FakeChannel preferences(ch::kPreferences);  // answers nothing it knows
  ApplicationImpl application;
  bool done = false;
  std::exception_ptr failure;
  application.getCookie("last.folder", [&](std::string value, std::exception_ptr error) {
    // The value is empty here as it is for a missing cookie, so only the exception pointer tells
    // the two apart.
    EXPECT_EQ(value, "");
    failure = error;
    done = true;
  });
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_TRUE(failure);
}

struct Recorder : RVWindowListener {
  std::vector<std::string> heard;
  std::string name;
  explicit Recorder(std::string n) : name(std::move(n)) {}
  void onWindowClose() override { heard.push_back(name + ":close"); }
  void onWindowFocus() override { heard.push_back(name + ":focus"); }
};

TEST(WindowManagerTest, EveryListenerHearsTheCloseRequest) {
  Recorder root("root"), form("form");
  // The manager is shared by the whole process and holds pointers to local recorders, so both must
  // be removed before the test ends.
  auto& manager = RVWindowManager::instance();
  manager.addListener(&root);
  manager.addListener(&form);
  // A duplicate that was kept would show up as a second form:close in the final comparison.
  manager.addListener(&form);  // once only
  auto reply = platform_engine::testing::callAndWait(ch::kWindowManagerEvents,
                                                     ch::window_manager_events::kClose, QCborMap{});
  EXPECT_TRUE(reply.isSuccess());
  // Removed between the two events, so the focus event should reach root alone.
  manager.removeListener(&form);
  platform_engine::testing::callAndWait(ch::kWindowManagerEvents, ch::window_manager_events::kFocus,
                                        QCborMap{});
  manager.removeListener(&root);
  EXPECT_EQ(root.heard, (std::vector<std::string>{"root:close", "root:focus"}));
  EXPECT_EQ(form.heard, (std::vector<std::string>{"form:close"}));
}

}  // namespace
}  // namespace pkg_simple_runner
