#pragma once

// Shared by the form tests: the preferences channel answered from a map, and
// small files to stand for page images.

#include <QCborValue>
#include <QString>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform_engine/channels.h"
#include "platform_engine/testing.h"

namespace ardentis::testing {

// The preferences store as a map; reads can be held back to race them.
class FakePreferences {
 public:
  FakePreferences() {
    namespace ch = platform_engine::channels;
    using platform_engine::MethodCall;
    using platform_engine::Reply;
    for (const char* method : {ch::preferences::kGetString, ch::preferences::kGetBool}) {
      channel.handle(method, [this](const MethodCall& call, Reply reply) {
        const QString key = call.argument(ch::args::kKey).toString();
        const QCborValue value = values.count(key) ? values[key] : QCborValue(nullptr);
        if (holdReads) {
          held.emplace_back([value, reply] { reply.success(value); });
        } else {
          reply.success(value);
        }
      });
    }
    for (const char* method : {ch::preferences::kSetString, ch::preferences::kSetBool}) {
      channel.handle(method, [this](const MethodCall& call, Reply reply) {
        const QString key = call.argument(ch::args::kKey).toString();
        if (failWrites.count(key)) return reply.error("write_failed", "disk full");
        values[key] = call.argument(ch::args::kValue);
        reply.success(true);
      });
    }
  }
  void release() {
    holdReads = false;
    for (auto& answer : held) answer();
    held.clear();
  }

  std::map<QString, QCborValue> values;
  std::set<QString> failWrites;
  bool holdReads = false;
  std::vector<std::function<void()>> held;
  platform_engine::testing::FakeChannel channel{platform_engine::channels::kPreferences};
};

inline void touch(const std::string& path) { std::ofstream(path) << "x"; }

}  // namespace ardentis::testing
