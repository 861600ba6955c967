/*
 * Drives the event loop by hand so that a test can wait for queued work on its own thread.
 * callAndWait() sends a call and spins waitUntil() until the callback has stored the answer.
 * FakeChannel sets one handler that records a call first and then looks its method up in a table
 * filled by answer() and handle().
 */
#include "platform_engine/testing.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace platform_engine::testing {

void click(QWidget* widget) {
  // QRectF keeps the true middle: a widget 100 by 40 is hit at (50, 20), where QRect would say
  // (49, 19).
  const QPointF at = QRectF(widget->rect()).center();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    // The buttons argument is the state after the event, so it is empty for the release.
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  }
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

MethodResult callAndWait(const QString& channel, const QString& method, const QCborValue& arguments,
                         int timeoutMs) {
  // Shared with the callback, which may still run after a timeout, when this call has returned.
  auto answer = std::make_shared<std::optional<MethodResult>>();
  Messenger::instance().invokeMethod(channel, method, arguments,
                                     [answer](const MethodResult& r) { *answer = r; });
  if (!waitUntil([&] { return answer->has_value(); }, timeoutMs))
    return MethodResult::error(QStringLiteral("timeout"),
                               QStringLiteral("no answer to %1 on %2").arg(method, channel));
  return **answer;
}

// scoped is the last member, so the table and the list exist before a call can arrive and outlive
// the handler.
FakeChannel::FakeChannel(const QString& channel)
    : scoped(channel, [this](const MethodCall& call, Reply reply) {
        recorded.push_back(call);
        auto it = handlers.find(call.method);
        if (it == handlers.end()) {
          reply.notImplemented();
          return;
        }
        it->second(call, reply);
      }) {}

void FakeChannel::answer(const QString& method, MethodResult result) {
  handlers[method] = [result](const MethodCall&, Reply reply) { reply(result); };
}

void FakeChannel::handle(const QString& method, MethodHandler handler) {
  handlers[method] = std::move(handler);
}

std::vector<MethodCall> FakeChannel::callsOf(const QString& method) const {
  std::vector<MethodCall> list;
  for (const MethodCall& c : recorded)
    if (c.method == method) list.push_back(c);
  return list;
}

}  // namespace platform_engine::testing
