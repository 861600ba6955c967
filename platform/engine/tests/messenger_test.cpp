/*
 * Checks how calls and answers travel through the Messenger: later than the call, as copies, once
 * per call and on the UI thread. Tests of invokeMethod() run the event loop through waitUntil() or
 * callAndWait(), as queued calls need a running loop; invokeMethodNow() is tested without waiting.
 * Handlers and callbacks write to locals by reference, so a test waits for the answer before those
 * go out of scope.
 */
#include <platform_engine/messenger.h>
#include <platform_engine/testing.h>

#include <gtest/gtest.h>

#include <QCborArray>
#include <QCborMap>
#include <QCoreApplication>
#include <QThread>

#include <optional>
#include <stdexcept>
#include <thread>

namespace platform_engine {
namespace {

using testing::callAndWait;
using testing::FakeChannel;
using testing::waitUntil;

// The tests can share this channel because their scoped handlers take themselves off at the end of
// a test.
constexpr char kChannel[] = "test/echo";

TEST(Messenger, RoundTripDeliversACopyAsynchronously) {
  QCborMap seen;
  ScopedChannelHandler echo(kChannel, [&](const MethodCall& call, Reply reply) {
    seen = call.arguments.toMap();
    QCborMap answer = call.arguments.toMap();
    answer.insert(QStringLiteral("method"), call.method);
    reply.success(answer);  // answered at once, still delivered later
  });

  QCborMap sent{{QStringLiteral("key"), QStringLiteral("userlocale")},
                {QStringLiteral("list"), QCborArray{1, 2, 3}}};
  std::optional<MethodResult> result;
  Messenger::instance().invokeMethod(kChannel, QStringLiteral("get"), sent,
                                     [&](const MethodResult& r) { result = r; });
  // No event has been processed since the call, so neither handler nor callback can have run.
  EXPECT_FALSE(result.has_value()) << "answers must never arrive inside the call";
  // invokeMethod() has already encoded the arguments, so both sides still see userlocale below.
  sent.insert(QStringLiteral("key"), QStringLiteral("changed after sending"));

  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
  ASSERT_TRUE(result->isSuccess()) << qPrintable(result->toString());
  QCborMap answer = result->value().toMap();
  EXPECT_EQ(answer.value(QStringLiteral("key")).toString(), QStringLiteral("userlocale"));
  EXPECT_EQ(answer.value(QStringLiteral("list")).toArray().size(), 3);
  EXPECT_EQ(answer.value(QStringLiteral("method")).toString(), QStringLiteral("get"));
  EXPECT_EQ(seen.value(QStringLiteral("key")).toString(), QStringLiteral("userlocale"));
}

TEST(Messenger, UnknownChannelAnswersNotImplemented) {
  // The messenger itself answers here, with a text that names the channel and not the method.
  MethodResult r = callAndWait(QStringLiteral("test/nobody-here"), QStringLiteral("get"));
  EXPECT_FALSE(r.isSuccess());
  EXPECT_TRUE(r.isNotImplemented());
  EXPECT_TRUE(r.errorMessage().contains(QStringLiteral("test/nobody-here")));
}

TEST(Messenger, UnknownMethodAnswersNotImplemented) {
  FakeChannel fake(kChannel);
  fake.answer(QStringLiteral("known"), QCborValue(7));

  EXPECT_EQ(callAndWait(kChannel, QStringLiteral("known")).value().toInteger(), 7);
  // The channel has a handler, so this answer comes from FakeChannel and its text names the method
  // too.
  MethodResult r = callAndWait(kChannel, QStringLiteral("unknown"));
  EXPECT_TRUE(r.isNotImplemented());
  EXPECT_TRUE(r.errorMessage().contains(QStringLiteral("unknown")));
  // A call is recorded before its method is looked up, so the unknown one counts: 2 in all, 1 of
  // them unknown.
  ASSERT_EQ(fake.calls().size(), 2u);
  EXPECT_EQ(fake.callsOf(QStringLiteral("unknown")).size(), 1u);
}

TEST(Messenger, FaultyHandlersAnswerErrorsInsteadOfCrashing) {
  struct Case {
    const char* name;
    MethodHandler handler;
    const char* code;
  };
  // The first is answered by the messenger's catch, the second by the destructor of the shared
  // reply state, and in the third the later success is dropped.
  const Case cases[] = {
      {"throws", [](const MethodCall&, Reply) { throw std::runtime_error("boom"); },
       kErrorHandlerFailed},
      {"drops its reply", [](const MethodCall&, Reply) {}, kErrorNoReply},
      {"answers twice",
       [](const MethodCall&, Reply reply) {
         reply.error(QStringLiteral("first"), QStringLiteral("counts"));
         reply.success(1);
       },
       "first"},
  };
  for (const Case& c : cases) {
    ScopedChannelHandler handler(kChannel, c.handler);
    int answers = 0;
    MethodResult last;
    Messenger::instance().invokeMethod(kChannel, QStringLiteral("m"), {},
                                       [&](const MethodResult& r) {
                                         ++answers;
                                         last = r;
                                       });
    ASSERT_TRUE(waitUntil([&] { return answers > 0; })) << c.name;
    // One more round gives a second answer the chance to arrive and be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, 1) << c.name;
    EXPECT_EQ(last.errorCode(), QLatin1String(c.code)) << c.name;
  }
}

// For a platform event that must be answered before it returns: the
// handler's answer, or "no_reply" when it keeps the Reply for later.
TEST(Messenger, InvokeMethodNowGivesTheAnswerMadeDuringTheCall) {
  std::optional<Reply> kept;
  ScopedChannelHandler handler(kChannel, [&](const MethodCall& call, Reply reply) {
    if (call.method == QLatin1String("later")) {
      // Keeping a copy holds the reply state alive past the end of the call.
      kept = reply;
    } else if (call.method == QLatin1String("throws")) {
      throw std::runtime_error("boom");
    } else {
      reply.success(call.argument(QStringLiteral("n")).toInteger() + 1);
    }
  });
  // The handler adds 1 to n: 41 gives 42, without the event loop running.
  MethodResult r = Messenger::instance().invokeMethodNow(kChannel, QStringLiteral("add"),
                                                         QCborMap{{QStringLiteral("n"), 41}});
  ASSERT_TRUE(r.isSuccess()) << qPrintable(r.toString());
  EXPECT_EQ(r.value().toInteger(), 42);
  EXPECT_EQ(Messenger::instance().invokeMethodNow(kChannel, QStringLiteral("throws")).errorCode(),
            QLatin1String(kErrorHandlerFailed));
  EXPECT_TRUE(Messenger::instance()
                  .invokeMethodNow(QStringLiteral("test/nobody-here"), QStringLiteral("m"))
                  .isNotImplemented());

  // The handler leaves without answering, so the error prepared before the call comes back.
  r = Messenger::instance().invokeMethodNow(kChannel, QStringLiteral("later"));
  EXPECT_EQ(r.errorCode(), QLatin1String(kErrorNoReply));
  ASSERT_TRUE(kept.has_value());
  EXPECT_TRUE(kept->answered()) << "the call is over: a later answer has nowhere to go";
  kept->success(1);  // dropped, no crash
  QCoreApplication::processEvents();
}

TEST(Messenger, ScopedHandlerPutsThePreviousOneBack) {
  ScopedChannelHandler outer(kChannel, [](const MethodCall&, Reply r) { r.success(1); });
  {
    ScopedChannelHandler inner(kChannel, [](const MethodCall&, Reply r) { r.success(2); });
    // The inner handler has replaced the outer one, so 2 comes back; after the block its
    // destructor restores the outer entry and the same call gives 1.
    EXPECT_EQ(callAndWait(kChannel, QStringLiteral("m")).value().toInteger(), 2);
  }
  EXPECT_EQ(callAndWait(kChannel, QStringLiteral("m")).value().toInteger(), 1);
}

TEST(Messenger, CallsFromAnotherThreadAreHandledAndAnsweredOnTheUiThread) {
  QThread* ui = QThread::currentThread();
  QThread* handledOn = nullptr;
  QThread* answeredOn = nullptr;
  ScopedChannelHandler handler(kChannel, [&](const MethodCall&, Reply r) {
    handledOn = QThread::currentThread();
    r.success(true);
  });
  std::thread worker([&] {
    Messenger::instance().invokeMethod(kChannel, QStringLiteral("m"), {}, [&](const MethodResult&) {
      answeredOn = QThread::currentThread();
    });
  });
  // The worker only queues the call, so it can be joined before the event loop runs. Both pointers
  // are then written and read on this thread.
  worker.join();
  ASSERT_TRUE(waitUntil([&] { return answeredOn != nullptr; }));
  EXPECT_EQ(handledOn, ui);
  EXPECT_EQ(answeredOn, ui);
}

TEST(MethodResult, SurvivesEncodingAndReadsAsOneLine) {
  MethodResult ok = MethodResult::decode(MethodResult::success(QStringLiteral("a")).encode());
  EXPECT_TRUE(ok.isSuccess());
  // The quotes belong to the JSON form of a text.
  EXPECT_EQ(ok.toString(), QStringLiteral("\"a\""));
  MethodResult failed = MethodResult::decode(
      MethodResult::error(QStringLiteral("open_failed"), QStringLiteral("no"), 3).encode());
  EXPECT_FALSE(failed.isSuccess());
  EXPECT_EQ(failed.errorDetails().toInteger(), 3);
  EXPECT_EQ(failed.toString(), QStringLiteral("open_failed: no"));
}

}  // namespace
}  // namespace platform_engine
