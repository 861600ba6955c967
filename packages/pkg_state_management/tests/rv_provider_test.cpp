/*
 * Checks how scopes create, find and dispose provided values. Scopes are nested by widget parent
 * and searched from a descendant; many cases close a scope in an inner block so that the effects
 * of its destructor can be read afterwards. The recorded events pin down the order: creation runs
 * front to back, disposal back to front, and child widgets go before the values. Errors thrown
 * during disposal are read back through a record sink on the thread.
 */
#include "pkg_state_management/rv_provider.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "pkg_core/logging.h"
#include "pkg_state_management/read_context.h"
#include "pkg_state_management/rv_multi_provider.h"

namespace pkg_state_management {
namespace {

struct Counter : RVChangeNotifier {
  explicit Counter(int start = 0) : value(start) {}
  int value;
};
struct Settings {
  std::string name;
};
// A template, so that lookups and messages can be tried with a type whose name has template
// arguments.
template <class T>
struct Box {};

TEST(RVProviderTest, FindsTheNearestScopeFromAnyDescendant) {
  RVMultiProvider outer(
      {RVProvider<Counter>::make(1), RVProvider<Settings>::make(Settings{"outer"})});
  auto* inner = new RVMultiProvider({RVProvider<Counter>::make(2)}, {}, &outer);
  // Two levels down, so the climb passes a plain widget before it meets inner.
  auto* leaf = new QWidget(new QWidget(inner));

  // inner holds a Counter and ends the search at 2. It has no Settings, so that search goes on to
  // outer.
  EXPECT_EQ(RVProvider<Counter>::of(leaf).value, 2);
  EXPECT_EQ(RVProvider<Settings>::of(leaf).name, "outer");
  // The search starts at outer itself and only goes up, so the 2 below it is not seen.
  EXPECT_EQ(RVProvider<Counter>::of(&outer).value, 1);
}

TEST(RVProviderTest, EachCreateSeesOnlyTheProvidersBeforeIt) {
  RVMultiProvider above({RVProvider<Settings>::make(Settings{"above"})});
  std::vector<std::string> seen;
  RVMultiProvider scope(
      {RVProvider<Counter>{.create =
                               [&](QWidget* context) {
                                 // The context is the scope still being built. It holds no values
                                 // yet, so the climb reaches above.
                                 seen.push_back(RVProvider<Settings>::of(context).name);
                                 // Box<int> comes later in the list and is not stored yet, so
                                 // nothing is found.
                                 seen.push_back(RVProvider<Box<int>>::maybeOf(context) ? "box"
                                                                                       : "no box");
                                 return std::make_shared<Counter>(7);
                               }},
       RVProvider<Box<int>>{.create =
                                [&](QWidget* context) {
                                  // The Counter was stored before this create function ran, hence
                                  // "7".
                                  seen.push_back(
                                      std::to_string(RVProvider<Counter>::of(context).value));
                                  return std::make_shared<Box<int>>();
                                }}},
      {}, &above);
  EXPECT_EQ(seen, (std::vector<std::string>{"above", "no box", "7"}));
}

TEST(RVProviderTest, MissingProviderTexts) {
  RVMultiProvider scope({RVProvider<Counter>::make()});
  auto* leaf = new QWidget(&scope);
  // maybeOf() returns null where of() throws.
  EXPECT_EQ(RVProvider<Settings>::maybeOf(leaf), nullptr);
  try {
    RVProvider<Settings>::of(leaf);
    FAIL() << "expected an exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Provider Settings not found.");
  }
  try {
    ReadContext::watch<Box<Settings>>(leaf);
    FAIL() << "expected an exception";
  } catch (const std::runtime_error& e) {
    // Box is cut after the last :: outside the brackets, while Settings inside them keeps its full
    // path. The wording also differs from the text that of() throws.
    EXPECT_STREQ(e.what(),
                 "Provider not found: Box<pkg_state_management::(anonymous namespace)::Settings>");
  }
  // It has no parent, so the climb ends after the widget itself.
  QWidget orphan;
  EXPECT_EQ(RVProvider<Counter>::maybeOf(&orphan), nullptr);
}

TEST(RVProviderTest, OnCreatedRunsRightAfterCreate) {
  std::vector<int> seen;
  RVMultiProvider scope(
      {RVProvider<Counter>{.create = [](QWidget*) { return std::make_shared<Counter>(3); },
                           .onCreated = [&](Counter& c) { seen.push_back(c.value); }}});
  // onCreated received the very value that create returned, and ran before the scope's constructor
  // finished.
  EXPECT_EQ(seen, std::vector<int>{3});
}

TEST(RVProviderTest, DisposesInReverseOrderAsTheFlagsSay) {
  std::vector<std::string> events;
  // Writes its dispose() calls into the same list as the onDispose callbacks, so their relative
  // order shows.
  struct Tracked : RVChangeNotifier {
    Tracked(std::vector<std::string>* events, std::string name) : events(events), name(name) {}
    void dispose() override {
      events->push_back("dispose " + name);
      RVChangeNotifier::dispose();
    }
    std::vector<std::string>* events;
    std::string name;
  };
  struct Kept : Tracked {
    using Tracked::Tracked;
  };
  // The test keeps its own reference, so the object can be examined after the scope is gone.
  auto kept = std::make_shared<Kept>(&events, "kept");
  // Builds an entry whose dispose() and onDispose both record the name. The dispose flag keeps its
  // default, which the expected events show to be on.
  auto provider = [&](std::string name) {
    return RVProvider<Tracked>{
        .create = [&events, name](QWidget*) { return std::make_shared<Tracked>(&events, name); },
        .onDispose = [&events, name] { events.push_back("onDispose " + name); }};
  };
  {
    RVMultiProvider outer(
        {provider("first"),
         RVProvider<Kept>{.create = [&](QWidget*) { return kept; },
                          .onDispose = [&] { events.push_back("onDispose kept"); },
                          .dispose = false}});
    // A child widget of outer, so outer's destructor deletes it before disposing its own values:
    // second goes ahead of first.
    new RVMultiProvider({provider("second")}, {}, &outer);
  }
  // For kept, dispose = false skips onDispose as well as dispose(), so no event of it appears.
  EXPECT_EQ(events, (std::vector<std::string>{"dispose second", "onDispose second", "dispose first",
                                              "onDispose first"}));
  EXPECT_FALSE(kept->disposed());
}

TEST(RVProviderTest, ModelProvidedAsAnInterfaceIsDisposed) {
  // Service is polymorphic but no notifier; the scope has to find the notifier in the object
  // behind the interface.
  struct Service {
    virtual ~Service() = default;
  };
  struct ServiceModel : Service, RVChangeNotifier {};
  auto model = std::make_shared<ServiceModel>();
  {
    RVMultiProvider scope({RVProvider<Service>{.create = [&](QWidget*) { return model; }}});
  }
  EXPECT_TRUE(model->disposed());
}

TEST(RVProviderTest, ThrowingDisposeStillCallsOnDispose) {
  struct Faulty : RVChangeNotifier {
    void dispose() override { throw std::runtime_error("broken"); }
  };
  int onDispose = 0;
  std::vector<pkg_core::LogRecord> records;
  pkg_core::setThreadRecordSink([&](const pkg_core::LogRecord& r) { records.push_back(r); });
  {
    RVMultiProvider scope(
        {RVProvider<Faulty>{.create = [](QWidget*) { return std::make_shared<Faulty>(); },
                            .onDispose = [&] { ++onDispose; }}});
  }
  pkg_core::resetThreadRecordSink();
  // disposeSlot() logs the exception from dispose() and carries on, so onDispose still runs once
  // and there is one record.
  EXPECT_EQ(onDispose, 1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, pkg_core::Level::SEVERE);
  EXPECT_EQ(records[0].loggerName, "RVProvider");
  EXPECT_EQ(records[0].error, "broken");
}

TEST(RVProviderTest, ThrowingOnDisposeIsLoggedAndTheOthersStillGo) {
  int onDispose = 0;
  std::vector<pkg_core::LogRecord> records;
  pkg_core::setThreadRecordSink([&](const pkg_core::LogRecord& r) { records.push_back(r); });
  auto model = std::make_shared<Counter>();
  {
    // Settings is last in the list and so goes first; its throw must not cost Counter its turn.
    RVMultiProvider scope(
        {RVProvider<Counter>{.create = [model](QWidget*) { return model; },
                             .onDispose = [&] { ++onDispose; }},
         RVProvider<Settings>{.create = [](QWidget*) { return std::make_shared<Settings>(); },
                              .onDispose = [] { throw std::runtime_error("broken"); }}});
  }  // the scope's destructor must not end the process
  pkg_core::resetThreadRecordSink();
  EXPECT_EQ(onDispose, 1);
  // Counter came after the failing slot, yet both of its steps were carried out.
  EXPECT_TRUE(model->disposed());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, pkg_core::Level::SEVERE);
  EXPECT_EQ(records[0].loggerName, "RVProvider");
  EXPECT_EQ(records[0].message, "onDispose of Settings threw");
  EXPECT_EQ(records[0].error, "broken");
}

// Starts at the failing value, so the test cannot pass if Watcher's destructor never runs.
bool disposedWhenChildWent = true;

struct Watcher : QWidget {
  // The base must get its parent first, because sharedOf(this) climbs from this widget to the
  // scope.
  explicit Watcher(QWidget* parent)
      : QWidget(parent), counter(RVProvider<Counter>::sharedOf(this)) {}
  ~Watcher() override { disposedWhenChildWent = counter->disposed(); }
  // A shared reference, so the destructor can still ask the counter even if the scope has let go
  // of it.
  std::shared_ptr<Counter> counter;
};

TEST(RVProviderTest, ChildGoesBeforeTheValues) {
  {
    // The builder runs after the values are made and gets the scope as parent, so Watcher finds
    // its Counter.
    RVMultiProvider scope({RVProvider<Counter>::make()},
                          [](QWidget* parent) { return new Watcher(parent); });
    ASSERT_NE(scope.child(), nullptr);
    EXPECT_EQ(scope.child()->parentWidget(), &scope);
  }
  EXPECT_FALSE(disposedWhenChildWent);
}

TEST(RVProviderTest, EmptyListStillWorks) {
  RVMultiProvider scope({}, [](QWidget* parent) { return new QLabel("hello", parent); });
  EXPECT_EQ(scope.size(), 1u);  // the placeholder
  EXPECT_EQ(qobject_cast<QLabel*>(scope.child())->text(), "hello");
  // The placeholder has a type of its own and does not answer for Counter.
  EXPECT_EQ(RVProvider<Counter>::maybeOf(scope.child()), nullptr);
}

TEST(RVProviderTest, TypeNamesDropNamespaces) {
  // The full name holds "(anonymous namespace)::", so the cut has to fall after the closing
  // parenthesis.
  EXPECT_EQ(rvTypeName(typeid(Counter)), "Counter");
  EXPECT_EQ(rvTypeName(typeid(RVChangeNotifier)), "RVChangeNotifier");
  // Without a :: the start stays at 0 and the whole name is kept.
  EXPECT_EQ(rvTypeName(typeid(int)), "int");
}

}  // namespace
}  // namespace pkg_state_management
