/*
 * Carries messages from sending threads to the one thread that opened the receiving end, through a
 * PortChannel that both ends use. send() queues a message under queueMutex, notifies a blocked
 * waitForMessage(), and then runs the wake-up under wakeMutex; the receiver takes messages out
 * with tryReceive(). Closing is final: it discards what is queued, and later sends do nothing.
 */
#include "pkg_simple_runner/message_port.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace pkg_simple_runner {
namespace detail {

struct PortChannel {
  std::mutex queueMutex;
  std::condition_variable queued;
  std::deque<RunMessage> messages;
  bool closed = false;

  // Held while the wake-up runs, so close() can wait for one in flight.
  std::mutex wakeMutex;
  std::function<void()> wakeUp;

  std::thread::id owner;
};

}  // namespace detail

void SendPort::send(RunMessage message) const {
  if (!channel_) return;
  {
    std::lock_guard lock(channel_->queueMutex);
    if (channel_->closed) return;
    channel_->messages.push_back(std::move(message));
  }
  channel_->queued.notify_all();
  // The wake-up runs on the sender's thread, outside queueMutex. It must not call send(),
  // setWakeUp() or close() on this channel, since they lock wakeMutex again.
  std::lock_guard lock(channel_->wakeMutex);
  if (channel_->wakeUp) channel_->wakeUp();
}

bool SendPort::isClosed() const {
  if (!channel_) return true;
  std::lock_guard lock(channel_->queueMutex);
  return channel_->closed;
}

ReceivePort::ReceivePort() : channel_(std::make_shared<detail::PortChannel>()) {
  channel_->owner = std::this_thread::get_id();
}

ReceivePort::~ReceivePort() { close(); }

void ReceivePort::setWakeUp(std::function<void()> wakeUp) {
  std::lock_guard lock(channel_->wakeMutex);
  // Checked while wakeMutex is held: close() sets the flag before it takes that mutex, so no
  // wake-up can stay installed on a closed port.
  if (isClosed()) return;
  channel_->wakeUp = std::move(wakeUp);
}

void ReceivePort::checkOwner() const {
  if (std::this_thread::get_id() != channel_->owner) {
    throw std::logic_error("A run's port is read only on the thread that opened it");
  }
}

std::optional<RunMessage> ReceivePort::tryReceive() {
  checkOwner();
  std::lock_guard lock(channel_->queueMutex);
  if (channel_->closed || channel_->messages.empty()) return std::nullopt;
  RunMessage message = std::move(channel_->messages.front());
  channel_->messages.pop_front();
  return message;
}

bool ReceivePort::hasMessage() const {
  checkOwner();
  std::lock_guard lock(channel_->queueMutex);
  return !channel_->closed && !channel_->messages.empty();
}

bool ReceivePort::waitForMessage(std::chrono::milliseconds timeout) {
  checkOwner();
  std::unique_lock lock(channel_->queueMutex);
  channel_->queued.wait_for(lock, timeout,
                            [&] { return channel_->closed || !channel_->messages.empty(); });
  // False means a timeout or a closed port alike.
  return !channel_->closed && !channel_->messages.empty();
}

void ReceivePort::close() {
  {
    std::lock_guard lock(channel_->queueMutex);
    channel_->closed = true;
    channel_->messages.clear();
  }
  channel_->queued.notify_all();
  // A sender already past the closed check either finishes its wake-up before this lock is
  // obtained or finds none set, so no wake-up runs once close() has returned.
  std::lock_guard lock(channel_->wakeMutex);
  channel_->wakeUp = nullptr;
}

bool ReceivePort::isClosed() const {
  std::lock_guard lock(channel_->queueMutex);
  return channel_->closed;
}

}  // namespace pkg_simple_runner
