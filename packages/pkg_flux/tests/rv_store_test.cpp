/*
 * Checks that a store's announcements reach its listeners and that a controller's stream holds
 * events during a pause. The store test uses a transformer that changes nothing, so what arrives
 * is what was triggered. Delivery is synchronous, so results are compared right after each step.
 */
#include "pkg_flux/rv_store.h"

#include <gtest/gtest.h>

#include <vector>

#include "pkg_flux/rv_action.h"

namespace pkg_flux {
namespace {

// Passes events through unchanged.
class Identity : public StreamTransformer<RVStore*> {
 public:
  std::shared_ptr<Stream<RVStore*>> bind(std::shared_ptr<Stream<RVStore*>> s) override {
    ++binds;
    return s;
  }
  int binds = 0;
};

class CounterStore : public RVStore {
 public:
  explicit CounterStore(std::shared_ptr<Identity> t) { withTransformer(std::move(t)); }
  RVAction<int> add;
  int total = 0;
};

TEST(RVStoreTest, AnnouncesItselfToEveryListener) {
  auto identity = std::make_shared<Identity>();
  CounterStore store(identity);
  // The constructor binds the transformer once; the two listeners below share that binding.
  EXPECT_EQ(identity->binds, 1);
  store.trigger();  // nobody listens yet: dropped
  std::vector<RVStore*> a, b;
  StreamHandlers<RVStore*> ha, hb;
  ha.onData = [&](RVStore* const& s) { a.push_back(s); };
  hb.onData = [&](RVStore* const& s) { b.push_back(s); };
  auto subA = store.changes()->listen(ha);
  auto subB = store.changes()->listen(hb);
  store.trigger();
  subB->cancel();
  store.trigger();
  // Of three triggers the first had no listener, the second reached both and the third came after
  // b had cancelled.
  EXPECT_EQ(a, (std::vector<RVStore*>{&store, &store}));
  EXPECT_EQ(b, (std::vector<RVStore*>{&store}));
}

TEST(StreamControllerTest, SingleListenerPauseAndClose) {
  StreamController<int> c;
  std::vector<int> got;
  bool done = false;
  StreamHandlers<int> h;
  h.onData = [&](const int& v) { got.push_back(v); };
  h.onDone = [&] { done = true; };
  auto sub = c.stream()->listen(h);
  EXPECT_THROW(c.stream()->listen({}), std::logic_error);
  c.add(1);
  sub->pause();
  c.add(2);
  // Closing during a pause does not overtake the held 2: resume() delivers 2 first and then done.
  c.close();
  EXPECT_EQ(got, (std::vector<int>{1}));
  EXPECT_FALSE(done);
  sub->resume();
  EXPECT_EQ(got, (std::vector<int>{1, 2}));
  EXPECT_TRUE(done);
}

}  // namespace
}  // namespace pkg_flux
