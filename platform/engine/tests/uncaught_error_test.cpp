/*
 * Checks that an exception thrown while an event is handled reaches the installed handler while
 * event delivery continues, that a throwing handler is contained, and how errors are turned into
 * text. Tests that install a handler do so through a scope object, which clears it when the test
 * ends.
 */
#include <gtest/gtest.h>

#include <platform_engine/uncaught_error.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

class ThrowingObject : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw std::runtime_error("handler broke");
    return QObject::event(e);
  }
};

// Leaves an empty handler behind, not the one set before, so nested scopes would not restore the
// outer handler.
struct HandlerScope {
  explicit HandlerScope(platform_engine::UncaughtErrorHandler h) {
    platform_engine::setUncaughtErrorHandler(std::move(h));
  }
  ~HandlerScope() { platform_engine::setUncaughtErrorHandler({}); }
};

TEST(UncaughtErrorTest, AnEventHandlerThatThrowsIsReportedAndTheLoopGoesOn) {
  std::vector<std::string> reported;
  // Declared after `reported`, so the handler is cleared before the vector it refers to is
  // destroyed.
  HandlerScope scope([&](std::exception_ptr e) {
    reported.push_back(platform_engine::uncaughtErrorText(e).toStdString());
  });
  ThrowingObject target;
  QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
  QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
  QCoreApplication::processEvents();
  EXPECT_EQ(reported, (std::vector<std::string>{"handler broke", "handler broke"}));

  // Sent events go through the same guard.
  QEvent direct(QEvent::User);
  // sendEvent leaves the event with its caller, hence the stack object. The throw makes the call
  // return false and adds a third report to the two posted ones.
  EXPECT_FALSE(QCoreApplication::sendEvent(&target, &direct));
  EXPECT_EQ(reported.size(), 3u);
}

TEST(UncaughtErrorTest, AFailingHandlerDoesNotEscape) {
  HandlerScope scope([](std::exception_ptr) { throw std::logic_error("handler failed too"); });
  EXPECT_NO_THROW(
      platform_engine::reportUncaughtError(std::make_exception_ptr(std::runtime_error("first"))));
}

TEST(UncaughtErrorTest, TextOfErrors) {
  EXPECT_EQ(platform_engine::uncaughtErrorText(std::make_exception_ptr(std::runtime_error("x"))),
            QStringLiteral("x"));
  // An int is no std::exception and has no what(), so a fixed text is used.
  EXPECT_EQ(platform_engine::uncaughtErrorText(std::make_exception_ptr(42)),
            QStringLiteral("unknown error"));
  EXPECT_EQ(platform_engine::uncaughtErrorText(nullptr), QStringLiteral("null"));
}

}  // namespace
