/*
 * Checks that trace and error prefix a message with the class and method that called them, and
 * that they respect the root level. Foo makes the calls, and the fixture collects the records of
 * the current thread. A final test feeds sample function names straight to callerContext, which
 * needs neither a logger nor the compiler's own naming.
 */
#include "pkg_core/rv_tracer_mixin.h"

#include <gtest/gtest.h>

#include <vector>

namespace pkg_core {
namespace {

class Foo : public RVTracerMixin {
 public:
  void bar() { trace(log_, "x"); }
  void bare() { trace(log_); }
  void failed() { error(log_, "boom"); }
  void inLambda() {
    // The call sits in a lambda, whose own function name differs from the method's; the record
    // must still name inLambda.
    auto f = [this] { trace(log_, "l"); };
    f();
  }

 private:
  Logger log_{"Foo"};
};

class TracerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also skips the test body, but TearDown still runs, so it must work when no
    // sink was set.
    if (!kCallSiteNamesClass) GTEST_SKIP() << "this compiler gives bare function names";
    setRootLevel(Level::ALL);
    setThreadRecordSink([this](const LogRecord& r) { records.push_back(r); });
  }
  void TearDown() override {
    resetThreadRecordSink();
    setRootLevel(Level::WARNING);
  }
  std::vector<LogRecord> records;
};

TEST_F(TracerTest, NamesTheCallingClassAndMethod) {
  Foo foo;
  foo.bar();
  foo.bare();
  foo.failed();
  foo.inLambda();
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].message, "Foo.bar(x)");
  EXPECT_EQ(records[0].level, Level::INFO);
  EXPECT_EQ(records[0].loggerName, "Foo");
  // Without a message the parentheses are left out too.
  EXPECT_EQ(records[1].message, "Foo.bare");
  EXPECT_EQ(records[2].message, "Foo.failed(boom)");
  EXPECT_EQ(records[2].level, Level::SEVERE);
  EXPECT_EQ(records[3].message, "Foo.inLambda(l)");
}

TEST_F(TracerTest, NothingBelowTheRootLevel) {
  // Overrides the ALL from SetUp: trace logs at INFO and is dropped, error logs at SEVERE and
  // passes.
  setRootLevel(Level::WARNING);
  Foo foo;
  foo.bar();
  foo.failed();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].message, "Foo.failed(boom)");
}

TEST(TracerContextTest, FromCompilerFunctionNames) {
  // Return type, namespaces, template arguments and parameters are stripped, leaving class and
  // method. In the std::function entry the first parenthesis belongs to the return type, so
  // cutting there would lose the name. For a lambda, the enclosing method is kept.
  const std::pair<const char*, const char*> cases[] = {
      {"void pkg::Foo::bar(int)", "Foo.bar"},
      {"void Foo<T>::run() [with T = int]", "Foo.run"},
      {"std::function<void(int)> a::B::make()", "B.make"},
      {"pkg::Foo::Foo()", "Foo.Foo"},
      {"int main()", "main"},
      {"void ns::Foo::bar()::<lambda()>", "Foo.bar"},
      {"", "<unknown>"},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(RVTracerMixin::callerContext(name), expected) << name;
  }
}

}  // namespace
}  // namespace pkg_core
