// Thins out a stream: the first event of a burst passes at once and opens a
// window of `duration`; the latest event that came during the window passes
// when it ends. The window is never extended, so a steady stream gives at most
// two events per window. With leading false the first event waits for the end
// of its window too; with trailing false events within a window are dropped.
// `maxWait` is accepted for completeness; as the window never grows it changes
// nothing.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "pkg_flux/stream.h"
#include "pkg_rate_limit/rv_timers.h"

namespace pkg_rate_limit {

template <typename T>
class RVDebouncer : public pkg_flux::StreamTransformer<T> {
 public:
  RVDebouncer(std::chrono::milliseconds duration, std::chrono::milliseconds maxWait, bool leading,
              bool trailing, Timers* timers = nullptr)
      : duration_(duration),
        maxWait_(maxWait),
        leading_(leading),
        trailing_(trailing),
        timers_(timers) {}

  std::chrono::milliseconds duration() const { return duration_; }
  std::chrono::milliseconds maxWait() const { return maxWait_; }
  bool leading() const { return leading_; }
  bool trailing() const { return trailing_; }

  std::shared_ptr<pkg_flux::Stream<T>> bind(std::shared_ptr<pkg_flux::Stream<T>> source) override {
    return std::make_shared<Bound>(std::move(source), *this);
  }

 private:
  struct Settings {
    std::chrono::milliseconds duration;
    bool leading, trailing;
    Timers* timers;
  };

  // One listen of the transformed stream.
  class Run : public pkg_flux::StreamSubscription, public std::enable_shared_from_this<Run> {
   public:
    Run(Settings s, pkg_flux::StreamHandlers<T> out)
        : s_(s), out_(std::make_shared<pkg_flux::detail::Delivery<T>>(std::move(out))) {}

    void start(const std::shared_ptr<pkg_flux::Stream<T>>& source, bool cancelOnError) {
      std::weak_ptr<Run> weak = this->weak_from_this();
      pkg_flux::StreamHandlers<T> in;
      in.cancelOnError = cancelOnError;
      in.onData = [weak](const T& e) {
        if (auto self = weak.lock()) self->onEvent(e);
      };
      in.onError = [weak, cancelOnError](const std::exception_ptr& err) {
        if (auto self = weak.lock()) self->onError(err, cancelOnError);
      };
      in.onDone = [weak] {
        if (auto self = weak.lock()) self->onSourceDone();
      };
      source_ = source->listen(std::move(in));
    }

    void pause() override {
      if (source_) source_->pause();
      out_->pause();
    }
    void resume() override {
      out_->resume();
      if (source_) source_->resume();
    }
    void cancel() override {
      stopWindow();
      if (source_) source_->cancel();
      out_->cancel();
    }
    bool isPaused() const override { return out_->isPaused(); }

   private:
    Timers& timers() { return s_.timers != nullptr ? *s_.timers : threadTimers(); }

    void onEvent(const T& e) {
      if (window_) {
        if (s_.trailing) pending_ = e;
        return;
      }
      if (s_.leading) {
        out_->data(e);
      } else if (s_.trailing) {
        pending_ = e;
      }
      openWindow();
    }

    void openWindow() {
      std::weak_ptr<Run> weak = this->weak_from_this();
      window_ = timers().start(s_.duration, [weak] {
        if (auto self = weak.lock()) self->onWindowEnd();
      });
    }

    void stopWindow() {
      if (window_) timers().cancel(*std::exchange(window_, std::nullopt));
    }

    void onWindowEnd() {
      window_.reset();
      auto self = this->shared_from_this();  // the output's listener may cancel us
      if (pending_) out_->data(*std::exchange(pending_, std::nullopt));
      if (sourceDone_) out_->done();
    }

    void onError(const std::exception_ptr& err, bool cancelOnError) {
      auto self = this->shared_from_this();
      if (cancelOnError) {
        stopWindow();
        out_->error(err);
        out_->done();
      } else {
        out_->error(err);
      }
    }

    void onSourceDone() {
      sourceDone_ = true;
      if (!window_) out_->done();
    }

    Settings s_;
    std::shared_ptr<pkg_flux::detail::Delivery<T>> out_;
    std::shared_ptr<pkg_flux::StreamSubscription> source_;
    std::optional<TimerId> window_;
    std::optional<T> pending_;
    bool sourceDone_ = false;
  };

  class Bound : public pkg_flux::Stream<T> {
   public:
    Bound(std::shared_ptr<pkg_flux::Stream<T>> source, const RVDebouncer& d)
        : source_(std::move(source)), settings_{d.duration_, d.leading_, d.trailing_, d.timers_} {}
    std::shared_ptr<pkg_flux::StreamSubscription> listen(
        pkg_flux::StreamHandlers<T> handlers) override {
      const bool cancelOnError = handlers.cancelOnError;
      auto run = std::make_shared<Run>(settings_, std::move(handlers));
      run->start(source_, cancelOnError);
      return run;
    }

   private:
    std::shared_ptr<pkg_flux::Stream<T>> source_;
    Settings settings_;
  };

  std::chrono::milliseconds duration_;
  std::chrono::milliseconds maxWait_;
  bool leading_;
  bool trailing_;
  Timers* timers_;
};

}  // namespace pkg_rate_limit
