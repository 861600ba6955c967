/*
 * Carries method calls and their answers over named channels as CBOR bytes, so caller and handler
 * work on separate copies. invokeMethod() encodes the arguments and queues the call; on the UI
 * thread the channel's handler is looked up and given a Reply, whose answer is encoded and queued
 * again for the caller's callback. invokeMethodNow() runs the handler inside the call and takes an
 * answer made before it returns. Copies of a Reply share one ReplyState, which lets the first
 * answer through and answers an error when the last copy goes unanswered. A mutex guards the
 * handler table.
 */
#include "platform_engine/messenger.h"

#include <QCborArray>
#include <QCborMap>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaObject>

#include <exception>
#include <map>
#include <mutex>

namespace platform_engine {

namespace {

// Runs `task` on the UI thread in a later step of the event loop. Without an
// application object nothing can run; the call is dropped.
void post(std::function<void()> task) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
}

}  // namespace

QCborValue MethodCall::argument(const QString& key) const {
  // A missing key in a map also gives Undefined, so a handler sees both cases alike.
  if (!arguments.isMap()) return QCborValue(QCborValue::Undefined);
  return arguments.toMap().value(key);
}

MethodResult MethodResult::success(QCborValue value) {
  MethodResult r;
  r.result = std::move(value);
  return r;
}

MethodResult MethodResult::error(QString code, QString message, QCborValue details) {
  MethodResult r;
  r.ok = false;
  r.code = std::move(code);
  r.message = std::move(message);
  r.details = std::move(details);
  return r;
}

MethodResult MethodResult::notImplemented(const QString& channel, const QString& method) {
  QString text =
      method.isEmpty()
          ? QStringLiteral("No handler for channel \"%1\"").arg(channel)
          : QStringLiteral("Method \"%1\" not implemented on channel \"%2\"").arg(method, channel);
  return error(kErrorNotImplemented, text);
}

bool MethodResult::isNotImplemented() const {
  return !ok && code == QLatin1String(kErrorNotImplemented);
}

QString MethodResult::toString() const {
  if (!ok) return code + QStringLiteral(": ") + message;
  // Wrapped in an array so that plain values have a JSON form too.
  QByteArray json = QJsonDocument(QCborArray{result}.toJsonArray()).toJson(QJsonDocument::Compact);
  // The text a gives ["a"], 5 bytes; taking 3 from index 1 drops the brackets and leaves "a" with
  // its quotes.
  return QString::fromUtf8(json.mid(1, json.size() - 2));
}

QByteArray MethodResult::encode() const {
  QCborMap map;
  map.insert(QStringLiteral("ok"), ok);
  map.insert(QStringLiteral("value"), result);
  if (!ok) {
    map.insert(QStringLiteral("code"), code);
    map.insert(QStringLiteral("message"), message);
    map.insert(QStringLiteral("details"), details);
  }
  return QCborValue(map).toCbor();
}

MethodResult MethodResult::decode(const QByteArray& bytes) {
  // Bytes that hold no map give an empty map here, so ok reads as false and the result is an error
  // with an empty code.
  QCborMap map = QCborValue::fromCbor(bytes).toMap();
  MethodResult r;
  r.ok = map.value(QStringLiteral("ok")).toBool();
  r.result = map.value(QStringLiteral("value"));
  r.code = map.value(QStringLiteral("code")).toString();
  r.message = map.value(QStringLiteral("message")).toString();
  r.details = map.value(QStringLiteral("details"));
  return r;
}

// What a Reply shares among its copies.
struct ReplyState {
  QString channel;
  QString method;
  ReplyCallback onReply;
  std::mutex mutex;
  bool done = false;
  // Set while a call made with invokeMethodNow waits for the handler: the
  // answer is stored here instead of being posted.
  MethodResult* now = nullptr;

  void deliver(const MethodResult& result) {
    {
      // The lock also covers the write through now, so invokeMethodNow() can't return while
      // another thread is storing an answer.
      std::lock_guard lock(mutex);
      // The first answer wins. A handler that answers and then throws has its later error dropped
      // here.
      if (done) return;
      done = true;
      if (now != nullptr) {
        *now = MethodResult::decode(result.encode());
        return;
      }
    }
    if (!onReply) return;
    // Encode now, decode on the UI thread: the caller gets its own copy.
    QByteArray bytes = result.encode();
    // Only the first answer gets this far, so onReply can be moved without the lock.
    post([callback = std::move(onReply), bytes]() {
      try {
        callback(MethodResult::decode(bytes));
      } catch (const std::exception& e) {
        qWarning("reply callback failed: %s", e.what());
      } catch (...) {
        qWarning("reply callback failed");
      }
    });
  }

  // Runs when the last Reply copy is gone, for instance because the handler returned without
  // answering or keeping it. No other owner is left, so done is read without the lock.
  ~ReplyState() {
    if (!done)
      deliver(MethodResult::error(
          kErrorNoReply,
          QStringLiteral("No answer to \"%1\" on channel \"%2\"").arg(method, channel)));
  }
};

Reply::Reply(std::shared_ptr<ReplyState> s) : state(std::move(s)) {}

void Reply::operator()(MethodResult result) const {
  if (state) state->deliver(result);
}

void Reply::success(QCborValue value) const { (*this)(MethodResult::success(std::move(value))); }

void Reply::error(QString code, QString message, QCborValue details) const {
  (*this)(MethodResult::error(std::move(code), std::move(message), std::move(details)));
}

void Reply::notImplemented() const {
  if (state) (*this)(MethodResult::notImplemented(state->channel, state->method));
}

bool Reply::answered() const {
  if (!state) return true;
  std::lock_guard lock(state->mutex);
  return state->done;
}

struct Messenger::State {
  mutable std::mutex mutex;
  std::map<QString, Entry> handlers;
  // Starts at 1 because setHandler() answers 0 when it removes a handler.
  HandlerToken nextToken = 1;
};

Messenger::Messenger() : state(std::make_unique<State>()) {}

Messenger& Messenger::instance() {
  static Messenger messenger;
  return messenger;
}

HandlerToken Messenger::setHandler(const QString& channel, MethodHandler handler) {
  std::lock_guard lock(state->mutex);
  if (!handler) {
    state->handlers.erase(channel);
    return 0;
  }
  // A new handler gets a fresh token, so the token of the handler it replaced no longer matches in
  // removeHandler().
  HandlerToken token = state->nextToken++;
  state->handlers[channel] = Entry{std::move(handler), token};
  return token;
}

void Messenger::removeHandler(const QString& channel, HandlerToken token) {
  std::lock_guard lock(state->mutex);
  auto it = state->handlers.find(channel);
  if (it != state->handlers.end() && it->second.token == token) state->handlers.erase(it);
}

bool Messenger::hasHandler(const QString& channel) const {
  std::lock_guard lock(state->mutex);
  return state->handlers.count(channel) != 0;
}

// Gives a copy, so the handler runs without the lock and may itself set or remove handlers, even
// its own.
Messenger::Entry Messenger::entry(const QString& channel) const {
  std::lock_guard lock(state->mutex);
  auto it = state->handlers.find(channel);
  return it == state->handlers.end() ? Entry{} : it->second;
}

// The entry goes back with its old token, so whoever set it can still remove it.
void Messenger::restore(const QString& channel, Entry entry) {
  std::lock_guard lock(state->mutex);
  if (entry.handler)
    state->handlers[channel] = std::move(entry);
  else
    state->handlers.erase(channel);
}

void Messenger::invokeMethod(const QString& channel, const QString& method,
                             const QCborValue& arguments, ReplyCallback onReply) {
  auto replyState = std::make_shared<ReplyState>();
  replyState->channel = channel;
  replyState->method = method;
  replyState->onReply = std::move(onReply);
  QByteArray bytes = arguments.toCbor();
  // The handler is looked up when the call is delivered, on the UI thread.
  post([this, channel, method, bytes, replyState]() mutable {
    // Moving the state out of the task leaves its lifetime to the Reply copies, so an unanswered
    // call ends in an error as soon as the last one goes.
    Reply reply(std::move(replyState));
    MethodHandler handler = entry(channel).handler;
    if (!handler) {
      reply(MethodResult::notImplemented(channel));
      return;
    }
    MethodCall call{channel, method, QCborValue::fromCbor(bytes)};
    try {
      handler(call, reply);
    } catch (const std::exception& e) {
      reply.error(kErrorHandlerFailed, QString::fromUtf8(e.what()));
    } catch (...) {
      reply.error(kErrorHandlerFailed, QStringLiteral("unknown failure"));
    }
  });
}

MethodResult Messenger::invokeMethodNow(const QString& channel, const QString& method,
                                        const QCborValue& arguments) {
  // Stands when the handler leaves without answering: replyState is held here, so the destructor's
  // own error can't come in time.
  MethodResult answer = MethodResult::error(
      kErrorNoReply,
      QStringLiteral("No answer at once to \"%1\" on channel \"%2\"").arg(method, channel));
  auto replyState = std::make_shared<ReplyState>();
  replyState->channel = channel;
  replyState->method = method;
  replyState->now = &answer;
  {
    Reply reply(replyState);
    MethodHandler handler = entry(channel).handler;
    if (!handler) {
      reply(MethodResult::notImplemented(channel));
    } else {
      MethodCall call{channel, method, QCborValue::fromCbor(arguments.toCbor())};
      try {
        handler(call, reply);
      } catch (const std::exception& e) {
        reply.error(kErrorHandlerFailed, QString::fromUtf8(e.what()));
      } catch (...) {
        reply.error(kErrorHandlerFailed, QStringLiteral("unknown failure"));
      }
    }
  }
  // A later answer (the handler kept its Reply) goes nowhere.
  std::lock_guard lock(replyState->mutex);
  // answer is about to go out of scope; with done set, a late Reply returns before it uses now.
  replyState->done = true;
  replyState->now = nullptr;
  return answer;
}

// The previous entry must be read before the new handler replaces it. If an outer handler holds
// token 1 and this one 2, leaving puts back the entry with token 1, so the outer one still
// recognises it on its own way out.
ScopedChannelHandler::ScopedChannelHandler(QString c, MethodHandler handler)
    : channel(std::move(c)),
      previous(Messenger::instance().entry(channel)),
      token(Messenger::instance().setHandler(channel, std::move(handler))) {}

ScopedChannelHandler::~ScopedChannelHandler() {
  Messenger& messenger = Messenger::instance();
  if (messenger.entry(channel).token == token) messenger.restore(channel, previous);
}

}  // namespace platform_engine
