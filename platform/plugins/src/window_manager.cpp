/*
 * Lets the application steer the top-level window that holds the view, and tells it about that
 * window's closing and focus. Channel calls reach the window through a lookup that also moves the
 * event filter along if the view has changed windows. The filter sends close, focus and blur
 * messages and may hold back a close. Two flags decide that: one the application sets to prevent
 * closing, and one that marks a final close and overrides the first.
 */
#include "channel_plugin.h"
#include "platform_plugins/plugins.h"

#include <platform_engine/channels.h>

#include <QCborMap>
#include <QCloseEvent>
#include <QPointer>
#include <QWidget>

namespace platform_plugins {

namespace ch = platform_engine::channels;
namespace wm = ch::window_manager;

namespace {

class WindowManagerPlugin : public ChannelPlugin {
 public:
  explicit WindowManagerPlugin(std::shared_ptr<Registrar> registrar)
      : ChannelPlugin(std::move(registrar), ch::kWindowManager) {
    // Watching starts at once, so a close or focus change is noticed even before the application
    // makes its first call.
    watch();
    // Plain calls that answer null once done.
    auto act = [this](const char* method, std::function<void(QWidget*)> fn) {
      // The window is looked up at the time of the call, not captured, so a view that has moved to
      // another window is still served.
      on(method, [this, fn](const MethodCall&, Reply reply) {
        fn(window());
        reply.success();
      });
    };
    auto ask = [this](const char* method, std::function<QCborValue(QWidget*)> fn) {
      on(method, [this, fn](const MethodCall&, Reply reply) { reply.success(fn(window())); });
    };
    act(wm::kEnsureInitialized, [](QWidget*) {});
    // Asking for the id makes Qt create the native window without showing it.
    act(wm::kWaitUntilReadyToShow, [](QWidget* w) { w->winId(); });
    ask(wm::kIsFullScreen, [](QWidget* w) { return w->isFullScreen(); });
    ask(wm::kIsMaximized, [](QWidget* w) { return w->isMaximized(); });
    ask(wm::kIsMinimized, [](QWidget* w) { return w->isMinimized(); });
    ask(wm::kIsVisible, [](QWidget* w) { return w->isVisible(); });
    ask(wm::kIsFocused, [](QWidget* w) { return w->isActiveWindow(); });
    ask(wm::kGetTitle, [](QWidget* w) { return w->windowTitle(); });
    ask(wm::kGetSize, [](QWidget* w) { return sizeMap(w->size()); });
    ask(wm::kGetMinimumSize, [](QWidget* w) { return sizeMap(w->minimumSize()); });
    ask(wm::kIsSkipTaskbar, [](QWidget* w) { return w->windowFlags().testFlag(Qt::Tool); });
    ask(wm::kIsPreventClose, [this](QWidget*) { return preventClose; });
    act(wm::kMaximize, [](QWidget* w) { w->showMaximized(); });
    // The guard matters because showNormal also shows a hidden window and ends full screen.
    act(wm::kUnmaximize, [](QWidget* w) {
      if (w->isMaximized()) w->showNormal();
    });
    act(wm::kMinimize, [](QWidget* w) { w->showMinimized(); });
    act(wm::kRestore, [](QWidget* w) {
      if (w->isMinimized()) w->showNormal();
    });
    act(wm::kShow, [](QWidget* w) {
      // show() alone keeps the minimized state, so that is undone first.
      if (w->isMinimized()) w->showNormal();
      w->show();
      w->raise();
    });
    act(wm::kHide, [](QWidget* w) { w->hide(); });
    act(wm::kFocus, [](QWidget* w) {
      w->raise();
      w->activateWindow();
    });
    act(wm::kClose, [](QWidget* w) { w->close(); });
    act(wm::kDestroy, [this](QWidget* w) {
      // This must be set before close(), which delivers the close event within the call; the
      // filter then lets it pass despite prevent-close.
      destroying = true;
      w->close();
    });
    on(wm::kSetFullScreen, [this](const MethodCall& call, Reply reply) {
      auto full = boolArgument(call, wm::kIsFullScreenArg, reply);
      if (!full) return;
      QWidget* w = window();
      // Leaving full screen acts on a full-screen window alone, so a false request does not shrink
      // a maximized one.
      if (*full)
        w->showFullScreen();
      else if (w->isFullScreen())
        w->showNormal();
      reply.success();
    });
    on(wm::kSetMinimumSize, [this](const MethodCall& call, Reply reply) {
      if (auto size = sizeArgument(call, reply)) {
        window()->setMinimumSize(*size);
        reply.success();
      }
    });
    on(wm::kSetSize, [this](const MethodCall& call, Reply reply) {
      if (auto size = sizeArgument(call, reply)) {
        window()->resize(*size);
        reply.success();
      }
    });
    on(wm::kSetTitle, [this](const MethodCall& call, Reply reply) {
      auto title = textArgument(call, ch::args::kTitle, reply);
      if (!title) return;
      window()->setWindowTitle(*title);
      reply.success();
    });
    on(wm::kSetTitleBarStyle, [this](const MethodCall& call, Reply reply) {
      auto style = textArgument(call, wm::kTitleBarStyleArg, reply);
      if (!style) return;
      bool hidden = *style == QLatin1String(wm::kTitleBarHidden);
      // An unknown style is refused before any flag is touched, so a failed call leaves the window
      // as it was.
      if (!hidden && *style != QLatin1String(wm::kTitleBarNormal))
        return reply.error(platform_engine::kErrorInvalidArguments,
                           QStringLiteral("unknown title-bar style %1").arg(*style));
      QCborValue buttons = call.argument(wm::kWindowButtonVisibilityArg);
      Qt::WindowFlags flags = window()->windowFlags();
      flags.setFlag(Qt::FramelessWindowHint, hidden);
      // An absent or non-boolean value counts as true: the buttons are hidden on an explicit false
      // alone.
      bool showButtons = !buttons.isBool() || buttons.toBool();
      flags.setFlag(Qt::WindowCloseButtonHint, showButtons);
      flags.setFlag(Qt::WindowMinMaxButtonsHint, showButtons);
      // Without this hint Qt puts its default title-bar buttons back, so it is set when they are
      // to be hidden.
      flags.setFlag(Qt::CustomizeWindowHint, !showButtons);
      setFlags(flags);
      reply.success();
    });
    on(wm::kSetSkipTaskbar, [this](const MethodCall& call, Reply reply) {
      auto skip = boolArgument(call, wm::kIsSkipTaskbarArg, reply);
      if (!skip) return;
      // Tool windows stay out of the task bar on the desktops Qt supports.
      Qt::WindowFlags flags = window()->windowFlags();
      flags.setFlag(Qt::Tool, *skip);
      // Qt::Tool includes the Qt::Window bit, so clearing Tool clears that too; without setting it
      // again the widget would no longer be flagged as a window.
      flags.setFlag(Qt::Window, true);
      setFlags(flags);
      reply.success();
    });
    on(wm::kSetPreventClose, [this](const MethodCall& call, Reply reply) {
      auto prevent = boolArgument(call, wm::kIsPreventCloseArg, reply);
      if (!prevent) return;
      preventClose = *prevent;
      reply.success();
    });
  }

 protected:
  // Returning true stops the event, false passes it on. For a close the message goes out first,
  // whether or not the close is then held back; ignoring the event tells Qt that the window stays
  // open.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != watchedWindow) return false;
    namespace ev = ch::window_manager_events;
    auto& messenger = platform_engine::Messenger::instance();
    switch (event->type()) {
      case QEvent::Close:
        if (destroying) return false;
        messenger.invokeMethod(ch::kWindowManagerEvents, ev::kClose, QCborMap{});
        if (preventClose) {
          event->ignore();
          return true;
        }
        return false;
      case QEvent::WindowActivate:
        messenger.invokeMethod(ch::kWindowManagerEvents, ev::kFocus, QCborMap{});
        return false;
      case QEvent::WindowDeactivate:
        messenger.invokeMethod(ch::kWindowManagerEvents, ev::kBlur, QCborMap{});
        return false;
      default:
        // The type is registered at run time, so it cannot be a case label.
        if (event->type() != endRequestEvent()) return false;
        end();
        return true;
    }
  }

 private:
  static QCborMap sizeMap(QSize size) {
    return QCborMap{{QLatin1String(ch::args::kWidth), size.width()},
                    {QLatin1String(ch::args::kHeight), size.height()}};
  }

  // Stops at the first bad argument, which keeps the call to one error reply.
  static std::optional<QSize> sizeArgument(const MethodCall& call, const Reply& reply) {
    auto width = intArgument(call, ch::args::kWidth, reply);
    if (!width) return std::nullopt;
    auto height = intArgument(call, ch::args::kHeight, reply);
    if (!height) return std::nullopt;
    return QSize(*width, *height);
  }

  // The program is to end: the application closes without asking. Nobody
  // to hear it, or no prevent-close, and the window closes at once.
  void end() {
    namespace ev = ch::window_manager_events;
    if (destroying || !watchedWindow) return;
    auto& messenger = platform_engine::Messenger::instance();
    const bool heard = messenger.hasHandler(QLatin1String(ch::kWindowManagerEvents));
    if (heard) messenger.invokeMethod(ch::kWindowManagerEvents, ev::kTerminate, QCborMap{});
    // The application has been told and keeps the window for now; it can finish with the destroy
    // call, which skips prevent-close.
    if (heard && preventClose) return;
    // Set before closing so that the filter sends no close message on top of the terminate one.
    destroying = true;
    watchedWindow->close();
  }

  // The window that holds the engine's view, watched for close events.
  QWidget* window() {
    watch();
    return watchedWindow;
  }

  // Takes the filter off the old window before putting it on the new one, so events from a window
  // the view has left are no longer reported.
  void watch() {
    QWidget* w = view().window();
    if (w == watchedWindow) return;
    if (watchedWindow) watchedWindow->removeEventFilter(this);
    watchedWindow = w;
    w->installEventFilter(this);
  }

  // Changing flags hides a window; show it again if it was on screen.
  void setFlags(Qt::WindowFlags flags) {
    QWidget* w = window();
    if (flags == w->windowFlags()) return;
    // Read before the flags change, because afterwards the window is hidden in any case. Equal
    // flags return earlier and spare the window a needless hide and show.
    bool visible = w->isVisible();
    w->setWindowFlags(flags);
    if (visible) w->show();
  }

  // Becomes null by itself when the window is deleted, which the checks in watch() and end()
  // depend on.
  QPointer<QWidget> watchedWindow;
  bool preventClose = false;
  // Once true it stays true, so every later close passes without a message.
  bool destroying = false;
};

}  // namespace

QEvent::Type endRequestEvent() {
  // Registered on the first call and kept, so all callers get the same number. An event of this
  // type sent to the watched window starts the orderly end.
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

void registerWindowManager(std::shared_ptr<Registrar> registrar) {
  if (!registrar) return;
  new WindowManagerPlugin(std::move(registrar));
}

}  // namespace platform_plugins
