/*
 * Checks the static registry that offers a back action to registered callbacks until one handles
 * it. Tests add callbacks under the address of a or b, trigger a round with didPopRoute or a key
 * event, and compare the letters collected in Recorder with the expected order. The registry
 * outlives a test, so what a test adds must also be removed.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <string>

#include "tp_feedback/back_button_interceptor.h"

namespace tp_feedback {
namespace {

// Registers named callbacks that record when they are asked.
struct Recorder {
  std::string asked;
  BackButtonInterceptor::Callback make(char name, bool handles) {
    // The callback keeps a pointer to this Recorder, so it must be unregistered before the
    // Recorder goes away.
    return [this, name, handles] {
      asked += name;
      return handles;
    };
  }
};

class BackButtonInterceptorTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // One remove drops a single entry, so the loop clears up to eight per owner, also after a
    // failed assertion has ended a test early.
    for (int i = 0; i < 8; ++i) {
      BackButtonInterceptor::remove(&a);
      BackButtonInterceptor::remove(&b);
    }
  }
  int a = 0, b = 0;
  Recorder rec;
};

TEST_F(BackButtonInterceptorTest, NothingRegistered) {
  EXPECT_FALSE(BackButtonInterceptor::didPopRoute());
  EXPECT_FALSE(BackButtonInterceptor::isMounted());
}

TEST_F(BackButtonInterceptorTest, PriorityOrder) {
  struct Case {
    std::optional<int> pa, pb;
    bool aFirstAdded;
    bool aHandles;
    const char* asked;
    bool result;
  };
  const Case cases[] = {
      {{}, {}, true, false, "ab", false},  // same key: order of adding
      {{}, {}, true, true, "a", true},     // later ones are not asked
      {0, {}, false, false, "ab", false},  // numbered before unnumbered
      {5, -1, true, false, "ba", false},   // lower first, negatives allowed
  };
  for (const Case& c : cases) {
    rec.asked.clear();
    if (c.aFirstAdded) {
      BackButtonInterceptor::add(&a, rec.make('a', c.aHandles), c.pa);
      BackButtonInterceptor::add(&b, rec.make('b', false), c.pb);
    } else {
      BackButtonInterceptor::add(&b, rec.make('b', false), c.pb);
      BackButtonInterceptor::add(&a, rec.make('a', c.aHandles), c.pa);
    }
    EXPECT_EQ(BackButtonInterceptor::didPopRoute(), c.result);
    EXPECT_EQ(rec.asked, c.asked);
    // The next row needs an empty registry, or entries from this one would be asked too.
    BackButtonInterceptor::remove(&a);
    BackButtonInterceptor::remove(&b);
  }
}

TEST_F(BackButtonInterceptorTest, MountsWhileRegisteredAndRemovesFirstEntryOnly) {
  BackButtonInterceptor::add(&a, rec.make('a', false));
  BackButtonInterceptor::add(&a, rec.make('A', false), 3);
  EXPECT_TRUE(BackButtonInterceptor::isMounted());
  BackButtonInterceptor::remove(&b);  // never added: nothing changes
  EXPECT_FALSE(BackButtonInterceptor::didPopRoute());
  // The entry numbered 3 is asked before the unnumbered one, although it was added later.
  EXPECT_EQ(rec.asked, "Aa");
  BackButtonInterceptor::remove(&a);  // the priority-3 entry goes first
  rec.asked.clear();
  BackButtonInterceptor::didPopRoute();
  EXPECT_EQ(rec.asked, "a");
  BackButtonInterceptor::remove(&a);
  EXPECT_FALSE(BackButtonInterceptor::isMounted());
  BackButtonInterceptor::add(&b, rec.make('b', true));
  EXPECT_TRUE(BackButtonInterceptor::isMounted());
}

TEST_F(BackButtonInterceptorTest, CallbackChangingRegistrationsWhileAsked) {
  // a removes b and itself and adds new entries while being asked; the
  // round in progress still asks b, from its snapshot.
  BackButtonInterceptor::add(
      &a,
      [this] {
        rec.asked += 'a';
        BackButtonInterceptor::remove(&b);
        BackButtonInterceptor::remove(&a);
        // Enough additions to make a growing container move its storage, which would upset a loop
        // still walking the live list.
        for (int i = 0; i < 50; ++i) BackButtonInterceptor::add(&b, rec.make('x', false), i);
        return false;
      },
      0);
  BackButtonInterceptor::add(&b, rec.make('b', true));
  // True comes from b, whose entry is already gone from the registry by now.
  EXPECT_TRUE(BackButtonInterceptor::didPopRoute());
  EXPECT_EQ(rec.asked, "ab");
  // Fifty entries exceed the eight that TearDown removes per owner.
  for (int i = 0; i < 50; ++i) BackButtonInterceptor::remove(&b);
}

TEST_F(BackButtonInterceptorTest, BackKeyOnAWindowIsAsked) {
  QWidget window;
  window.show();
  BackButtonInterceptor::add(&a, rec.make('a', true));
  QKeyEvent back(QEvent::KeyPress, Qt::Key_Back, Qt::NoModifier);
  // Sent to the QWindow behind the widget, which exists once the widget has been shown.
  QCoreApplication::sendEvent(window.windowHandle(), &back);
  EXPECT_EQ(rec.asked, "a");
}

}  // namespace
}  // namespace tp_feedback
