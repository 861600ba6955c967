// Helpers for tests that talk to channels: answer a channel with a fake and
// wait for an answer without blocking the event loop.
#pragma once

#include "platform_engine/messenger.h"

#include <QCborMap>
#include <QFuture>

#include <map>
#include <stdexcept>
#include <type_traits>
#include <vector>

class QWidget;

namespace platform_engine::testing {

// Sends a call and runs a local event loop until the answer arrives (or the
// timeout passes, which answers the error "timeout").
MethodResult callAndWait(const QString& channel, const QString& method,
                         const QCborValue& arguments = {}, int timeoutMs = 5000);

// Runs the event loop until `done` is true or the timeout passes.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// A left click (press and release) in the middle of the widget, as a user
// gives it.
void click(QWidget* widget);

// Runs the event loop until `future` finishes, then gives its result or
// rethrows its exception; throws std::runtime_error when the timeout passes.
template <class T>
T await(QFuture<T> future, int timeoutMs = 5000) {
  if (!waitUntil([&] { return future.isFinished(); }, timeoutMs)) {
    throw std::runtime_error("no result within the timeout");
  }
  if constexpr (std::is_void_v<T>) {
    future.waitForFinished();
  } else {
    return future.result();
  }
}

// A fake channel for the life of the object: it records every call and
// answers from a table of method -> result (or a handler per method); an
// unknown method answers "not_implemented".
class FakeChannel {
 public:
  explicit FakeChannel(const QString& channel);

  void answer(const QString& method, MethodResult result);
  void answer(const QString& method, QCborValue value) {
    answer(method, MethodResult::success(std::move(value)));
  }
  void handle(const QString& method, MethodHandler handler);

  const std::vector<MethodCall>& calls() const { return recorded; }
  std::vector<MethodCall> callsOf(const QString& method) const;

 private:
  std::map<QString, MethodHandler> handlers;
  std::vector<MethodCall> recorded;
  ScopedChannelHandler scoped;
};

}  // namespace platform_engine::testing
