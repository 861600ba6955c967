// A small push-based event stream, enough for a store's change announcements
// and the rate limiters that thin them out. Single thread, synchronous delivery.
//
//   StreamController<int> c;                    // one listener at a time
//   auto sub = c.stream()->listen({.onData = [](const int& v) { ... }});
//   c.add(1);                                   // reaches onData at once
//
// Events added while nobody listens are dropped; while paused they are held and
// delivered on resume.
#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

namespace pkg_flux {

// Handlers may be left empty; Delivery checks each one before calling it.
template <typename T>
struct StreamHandlers {
  std::function<void(const T&)> onData;
  std::function<void(const std::exception_ptr&)> onError;
  std::function<void()> onDone;
  bool cancelOnError = false;
};

class StreamSubscription {
 public:
  virtual ~StreamSubscription() = default;
  virtual void pause() = 0;
  virtual void resume() = 0;
  virtual void cancel() = 0;
  virtual bool isPaused() const = 0;
};

template <typename T>
class Stream {
 public:
  virtual ~Stream() = default;
  // Whether a second call is allowed depends on the stream: a controller's stream throws
  // std::logic_error, a BroadcastStream takes any number of listeners.
  virtual std::shared_ptr<StreamSubscription> listen(StreamHandlers<T> handlers) = 0;
};

template <typename S, typename T = S>
class StreamTransformer {
 public:
  virtual ~StreamTransformer() = default;
  virtual std::shared_ptr<Stream<T>> bind(std::shared_ptr<Stream<S>> source) = 0;
};

namespace detail {

// One listener's end: holds events while paused, stops after cancel or done.
template <typename T>
class Delivery : public StreamSubscription {
 public:
  explicit Delivery(StreamHandlers<T> h) : handlers_(std::move(h)) {}

  void data(const T& v) {
    if (cancelled_) return;
    if (paused_) {
      // The event is copied because the reference is only good for the duration of this call.
      held_.emplace_back(v);
      return;
    }
    if (handlers_.onData) handlers_.onData(v);
  }
  void error(const std::exception_ptr& e) {
    if (cancelled_) return;
    if (paused_) {
      held_.emplace_back(e);
      return;
    }
    if (handlers_.onError) handlers_.onError(e);
    // An error held during a pause cancels when it is delivered, not when it arrives. With 1, an
    // error and 2 held, resume() delivers 1 and the error, then drops 2.
    if (handlers_.cancelOnError) cancel();
  }
  void done() {
    if (cancelled_) return;
    if (paused_) {
      held_.emplace_back(Done{});
      return;
    }
    // Set before onDone runs, so a cancel() from inside that handler returns early and the cancel
    // hook still runs once, below.
    cancelled_ = true;
    if (handlers_.onDone) handlers_.onDone();
    if (onCancel_) std::exchange(onCancel_, nullptr)();
  }

  // Pauses are not counted: one resume() undoes any number of them.
  void pause() override { paused_ = true; }
  void resume() override {
    if (!paused_) return;
    paused_ = false;
    // The flags are tested again for each event because a handler may pause or cancel; after a
    // pause the rest stays held for the next resume().
    while (!held_.empty() && !paused_ && !cancelled_) {
      // Taken out of the queue before delivery, since a handler that calls cancel() clears held_
      // and would otherwise destroy the event in use.
      auto item = std::move(held_.front());
      held_.pop_front();
      // Lookup by type needs distinct alternatives, so T cannot itself be std::exception_ptr.
      if (auto* v = std::get_if<T>(&item)) {
        data(*v);
      } else if (auto* e = std::get_if<std::exception_ptr>(&item)) {
        error(*e);
      } else {
        done();
      }
    }
  }
  void cancel() override {
    if (cancelled_) return;
    cancelled_ = true;
    held_.clear();
    // The hook is emptied before it is called, so it cannot run twice even if it leads back here.
    if (onCancel_) std::exchange(onCancel_, nullptr)();
  }
  bool isPaused() const override { return paused_; }
  bool isCancelled() const { return cancelled_; }
  void setOnCancel(std::function<void()> f) { onCancel_ = std::move(f); }

 private:
  struct Done {};
  StreamHandlers<T> handlers_;
  std::deque<std::variant<T, std::exception_ptr, Done>> held_;
  std::function<void()> onCancel_;
  bool paused_ = false;
  bool cancelled_ = false;
};

}  // namespace detail

// The writing end of a single-listener stream.
template <typename T>
class StreamController {
 public:
  StreamController() : core_(std::make_shared<Core>()) {}
  StreamController(const StreamController&) = delete;
  StreamController& operator=(const StreamController&) = delete;

  std::shared_ptr<Stream<T>> stream() const { return core_; }
  // A cancelled delivery stays in current, so the pointer alone does not show that somebody is
  // listening.
  bool hasListener() const { return core_->current && !core_->current->isCancelled(); }
  bool isClosed() const { return core_->closed; }

  void add(const T& v) {
    if (!core_->closed && hasListener()) core_->current->data(v);
  }
  void addError(std::exception_ptr e) {
    if (!core_->closed && hasListener()) core_->current->error(e);
  }
  void close() {
    if (core_->closed) return;
    // Set before done() so that anything added from an onDone handler is ignored.
    core_->closed = true;
    if (hasListener()) core_->current->done();
  }

 private:
  // Owned jointly by the controller and by whoever holds the stream, so a stream stays valid after
  // its controller is destroyed.
  struct Core : Stream<T> {
    std::shared_ptr<detail::Delivery<T>> current;
    bool closed = false;
    bool listened = false;

    std::shared_ptr<StreamSubscription> listen(StreamHandlers<T> handlers) override {
      // The flag is not reset by a cancel, so the stream accepts one listener in its whole life.
      if (listened) throw std::logic_error("Stream has already been listened to.");
      listened = true;
      current = std::make_shared<detail::Delivery<T>>(std::move(handlers));
      // On a closed stream onDone runs inside listen(), before the caller has received its
      // subscription.
      if (closed) current->done();
      return current;
    }
  };
  std::shared_ptr<Core> core_;
};

// Shares one subscription to `source` among any number of listeners; the source
// is listened to when the first listener comes and kept afterwards.
template <typename T>
class BroadcastStream : public Stream<T>, public std::enable_shared_from_this<BroadcastStream<T>> {
 public:
  static std::shared_ptr<BroadcastStream> of(std::shared_ptr<Stream<T>> source) {
    // The constructor is private so that each instance is owned by a shared_ptr, which
    // weak_from_this() in listen() depends on; std::make_shared could not reach that constructor.
    return std::shared_ptr<BroadcastStream>(new BroadcastStream(std::move(source)));
  }

  std::shared_ptr<StreamSubscription> listen(StreamHandlers<T> handlers) override {
    auto delivery = std::make_shared<detail::Delivery<T>>(std::move(handlers));
    if (done_) {
      delivery->done();
      return delivery;
    }
    // Added before the source is listened to, because a source that is already closed reports done
    // from within its own listen() and this listener must hear it.
    listeners_.push_back(delivery);
    if (!sourceSubscription_) {
      // A strong pointer would form a cycle: this stream owns the source, which may keep the
      // handlers, which would own this stream.
      std::weak_ptr<BroadcastStream> weak = this->weak_from_this();
      StreamHandlers<T> h;
      h.onData = [weak](const T& v) {
        if (auto self = weak.lock()) self->each([&](auto& d) { d.data(v); });
      };
      h.onError = [weak](const std::exception_ptr& e) {
        if (auto self = weak.lock()) self->each([&](auto& d) { d.error(e); });
      };
      h.onDone = [weak] {
        if (auto self = weak.lock()) {
          // Set first, so a listener that joins from an onDone handler is told done at once
          // instead of waiting for events that cannot come.
          self->done_ = true;
          self->each([](auto& d) { d.done(); });
        }
      };
      sourceSubscription_ = source_->listen(std::move(h));
    }
    return delivery;
  }

 private:
  explicit BroadcastStream(std::shared_ptr<Stream<T>> source) : source_(std::move(source)) {}

  template <typename F>
  void each(F f) {
    // Cancelled listeners are removed here, at the next event, rather than at the moment they
    // cancel.
    std::erase_if(listeners_, [](const auto& d) { return d->isCancelled(); });
    const auto snapshot = listeners_;  // a listener may add or cancel others
    // A listener added during this loop misses the current event; one cancelled during it is still
    // visited, but its Delivery ignores the call.
    for (const auto& d : snapshot) f(*d);
  }

  std::shared_ptr<Stream<T>> source_;
  std::shared_ptr<StreamSubscription> sourceSubscription_;
  std::vector<std::shared_ptr<detail::Delivery<T>>> listeners_;
  bool done_ = false;
};

}  // namespace pkg_flux
