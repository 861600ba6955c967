// One process-wide dispatcher for the back action (the Back key or the
// mouse's back button): callbacks are asked in priority order until one
// handles it. It watches the application's input only while a callback is
// registered.
#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tp_feedback {

class BackButtonInterceptor : public QObject {
  Q_OBJECT

 public:
  // True when the callback handled the back action.
  using Callback = std::function<bool()>;

  // `owner` identifies the callback for remove(): one owner, one callback,
  // just as a method bound to an object compares equal to itself. Lower
  // priorities are asked first; none is asked after every numbered one.
  static void add(const void* owner, Callback callback, std::optional<int> priority = {});
  // Takes out the first entry of `owner` in ascending priority order.
  static void remove(const void* owner);
  // Asks the callbacks; true when one handled the action.
  static bool didPopRoute();
  // Whether the interceptor watches the application's input now.
  static bool isMounted();

  static BackButtonInterceptor& instance();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Entry {
    const void* owner;
    Callback callback;
  };
  BackButtonInterceptor() = default;
  static void mount();
  static void unMount();

  std::map<double, std::vector<Entry>> prioritizedCallbacks_;
  bool mounted_ = false;
};

}  // namespace tp_feedback
