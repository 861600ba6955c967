#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "pkg_simple_runner/run_message.h"

namespace pkg_simple_runner {

namespace detail {
struct PortChannel;
}

// The send end of a run's port. Cheap to copy and safe to use from any
// thread; once the receive end is closed, sends are dropped.
class SendPort {
 public:
  SendPort() = default;

  void send(RunMessage message) const;
  void send(std::string text) const { send(RunMessage{TextMessage{std::move(text)}}); }
  bool isClosed() const;

 private:
  friend class ReceivePort;
  explicit SendPort(std::shared_ptr<detail::PortChannel> channel) : channel_(std::move(channel)) {}
  std::shared_ptr<detail::PortChannel> channel_;
};

// The receive end of a run's port: a FIFO owned by the thread that made it.
// Messages are taken out in the order sent, only on that thread.
class ReceivePort {
 public:
  ReceivePort();
  ~ReceivePort();
  ReceivePort(const ReceivePort&) = delete;
  ReceivePort& operator=(const ReceivePort&) = delete;

  SendPort sendPort() const { return SendPort(channel_); }

  // Called on the sending thread after every message that was queued, so the
  // owner can schedule a drain on its own thread (a queued call, for
  // instance). It is never called once close() has returned.
  void setWakeUp(std::function<void()> wakeUp);

  // The oldest message, or none. Owner thread only (throws std::logic_error
  // otherwise).
  std::optional<RunMessage> tryReceive();
  // Whether a message is waiting. Owner thread only.
  bool hasMessage() const;

  // Blocks the owner until a message is queued, the port is closed or the
  // time is over; answers whether a message is waiting.
  bool waitForMessage(std::chrono::milliseconds timeout);

  // Stops listening: queued and later messages are dropped.
  void close();
  bool isClosed() const;

 private:
  void checkOwner() const;
  std::shared_ptr<detail::PortChannel> channel_;
};

}  // namespace pkg_simple_runner
