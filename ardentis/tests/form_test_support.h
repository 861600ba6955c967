#pragma once

// Shared by the form tests: the preferences channel answered from a map,
// small files to stand for page images, and a gate before their deletion.

#include <QCborValue>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "page_images/page_image_deleter.h"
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

// Deletes page images for the form parameters; while shut, each deletion
// waits at the gate, as on a disk too busy to answer. A deletion asked for
// on the thread that made the gate (the window thread) never waits, so a
// test that finds one fails instead of hanging.
class GatedUnlink {
 public:
  static std::shared_ptr<GatedUnlink> make() { return std::make_shared<GatedUnlink>(); }
  static PageImageDeleter::Unlink through(std::shared_ptr<GatedUnlink> gate) {
    return [gate](const std::string& path) { return gate->unlink(path); };
  }

  std::error_code unlink(const std::string& path) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (std::this_thread::get_id() == window_) {
        onWindowThread_ = true;
      } else {
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        --waiting_;
      }
    }
    std::error_code error;
    const bool removed = std::filesystem::remove(path, error);
    std::lock_guard<std::mutex> lock(mutex_);
    if (removed) ++deleted_;
    return error;
  }
  void shut() { set(false); }
  void open() { set(true); }
  // Waits until a deletion stands at the shut gate: it was handed off.
  bool waitForOneWaiting() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [this] { return waiting_ > 0; });
  }
  int deleted() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return deleted_;
  }
  bool onWindowThread() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return onWindowThread_;
  }

 private:
  void set(bool open) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = open;
    }
    changed_.notify_all();
  }

  const std::thread::id window_ = std::this_thread::get_id();
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = true;
  int waiting_ = 0;
  int deleted_ = 0;
  bool onWindowThread_ = false;
};

}  // namespace ardentis::testing
