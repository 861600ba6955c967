// Named message channels between the application and the native plug-ins.
//
// A call names a channel and a method and carries one QCborValue. Arguments
// and answers are encoded to CBOR and decoded again on the other side, so
// the two sides never share a value. Answers to invokeMethod always arrive
// asynchronously on the thread of the QCoreApplication (the UI thread), also
// when the handler answers at once; invokeMethodNow is the one call that
// waits for them. A channel without a handler, or a method the handler does
// not know, answers the error "not_implemented"; a handler that throws
// answers "handler_failed"; a handler that drops its Reply unanswered
// answers "no_reply". Nothing here crashes on a bad call.
#pragma once

#include <QCborValue>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace platform_engine {

// Error codes of MethodResult.
inline constexpr char kErrorNotImplemented[] = "not_implemented";
inline constexpr char kErrorHandlerFailed[] = "handler_failed";
inline constexpr char kErrorNoReply[] = "no_reply";
inline constexpr char kErrorInvalidArguments[] = "invalid_arguments";

struct MethodCall {
  QString channel;
  QString method;
  QCborValue arguments;

  // arguments[key] when the arguments are a map, else undefined.
  QCborValue argument(const QString& key) const;
};

class MethodResult {
 public:
  MethodResult() = default;
  static MethodResult success(QCborValue value = {});
  static MethodResult error(QString code, QString message, QCborValue details = {});
  static MethodResult notImplemented(const QString& channel, const QString& method = {});

  bool isSuccess() const { return ok; }
  bool isNotImplemented() const;
  const QCborValue& value() const { return result; }
  const QString& errorCode() const { return code; }
  const QString& errorMessage() const { return message; }
  const QCborValue& errorDetails() const { return details; }

  // One-line text for logs: the value's JSON or "code: message".
  QString toString() const;

  QByteArray encode() const;
  static MethodResult decode(const QByteArray& bytes);

 private:
  bool ok = true;
  QCborValue result;
  QString code;
  QString message;
  QCborValue details;
};

using ReplyCallback = std::function<void(const MethodResult&)>;

// The handler's way to answer one call. Copyable; the first answer counts,
// later ones are ignored. When the last copy goes away unanswered the caller
// gets "no_reply".
class Reply {
 public:
  Reply() = default;
  explicit Reply(std::shared_ptr<struct ReplyState> state);

  void operator()(MethodResult result) const;
  void success(QCborValue value = {}) const;
  void error(QString code, QString message, QCborValue details = {}) const;
  void notImplemented() const;
  bool answered() const;

 private:
  std::shared_ptr<struct ReplyState> state;
};

using MethodHandler = std::function<void(const MethodCall& call, Reply reply)>;
using HandlerToken = std::uint64_t;

// The process-wide channel registry (the engine is a shared library, so the
// host, the plug-ins and libApp.so see the same one).
class Messenger {
 public:
  static Messenger& instance();

  // Installs the handler of a channel, replacing any earlier one; an empty
  // handler removes it. The token identifies this installation.
  HandlerToken setHandler(const QString& channel, MethodHandler handler);
  // Removes the handler only if it is still the installation `token`.
  void removeHandler(const QString& channel, HandlerToken token);
  bool hasHandler(const QString& channel) const;

  // Sends a call; `onReply` (may be empty) runs later on the UI thread.
  // Safe to call from any thread.
  void invokeMethod(const QString& channel, const QString& method, const QCborValue& arguments = {},
                    ReplyCallback onReply = {});
  // Calls the handler at once, on the calling thread, and gives its answer:
  // for a platform event that must be answered before it returns (a drag
  // over the window). Call it on the UI thread, where the handlers run.
  // Arguments and answer are copied as by invokeMethod. A handler that has
  // not answered when it returns gives "no_reply"; its later answer is
  // dropped.
  MethodResult invokeMethodNow(const QString& channel, const QString& method,
                               const QCborValue& arguments = {});

  struct Entry {
    MethodHandler handler;
    HandlerToken token = 0;
  };
  Entry entry(const QString& channel) const;
  // Puts back an entry taken earlier (used by ScopedChannelHandler).
  void restore(const QString& channel, Entry entry);

 private:
  Messenger();
  struct State;
  std::unique_ptr<State> state;
};

// Installs a handler for the life of the object, then puts the previous one
// back. Tests use it to answer dialogs, preferences and the window manager
// with fakes.
class ScopedChannelHandler {
 public:
  ScopedChannelHandler(QString channel, MethodHandler handler);
  ~ScopedChannelHandler();
  ScopedChannelHandler(const ScopedChannelHandler&) = delete;
  ScopedChannelHandler& operator=(const ScopedChannelHandler&) = delete;

 private:
  QString channel;
  Messenger::Entry previous;
  HandlerToken token;
};

}  // namespace platform_engine
