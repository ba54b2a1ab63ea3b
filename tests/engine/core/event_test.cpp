// Multicast event semantics.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/event.h"
#include "engine/core/runtime.h"
#include "runtime_fixture.h"

using namespace engine;

namespace {
std::vector<std::string> g_calls;

struct Listener : Component {
  std::string name;
  void A() { g_calls.push_back(name + ".A"); }
  void B() { g_calls.push_back(name + ".B"); }
};
void Free() { g_calls.push_back("free"); }
}  // namespace

class EventTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    testsupport::RuntimeTest::SetUp();
    g_calls.clear();
    x = &Make("x").AddComponent<Listener>();
    x->name = "x";
    y = &Make("y").AddComponent<Listener>();
    y->name = "y";
  }
  Listener* x = nullptr;
  Listener* y = nullptr;
  Event<> e;
};

TEST_F(EventTest, HandlersRunInSubscriptionOrderAndDuplicatesRunTwice) {
  e.Subscribe(x, &Listener::A);
  e.Subscribe(&Free);
  e.Subscribe(y, &Listener::A);
  e.Subscribe(x, &Listener::A);
  e.Invoke();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"x.A", "free", "y.A", "x.A"}));
}

TEST_F(EventTest, UnsubscribeRemovesTheMostRecentEqualHandlerOnly) {
  struct Case {
    const char* name;
    std::function<void(Event<>&, Listener*, Listener*)> unsubscribe;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"latest of two equal", [](Event<>& ev, Listener* a, Listener*) { ev.Unsubscribe(a, &Listener::A); },
       {"x.A", "y.A", "x.B"}},
      {"other method on same object is not equal",
       [](Event<>& ev, Listener*, Listener* b) { ev.Unsubscribe(b, &Listener::B); },
       {"x.A", "y.A", "x.B", "x.A"}},
      {"same method on other object is not equal",
       [](Event<>& ev, Listener* a, Listener*) {
         ev.Unsubscribe(a, &Listener::B);
         ev.Unsubscribe(a, &Listener::B);
       },
       {"x.A", "y.A", "x.A"}},
      {"nothing subscribed does nothing", [](Event<>& ev, Listener*, Listener*) { ev.Unsubscribe(&Free); },
       {"x.A", "y.A", "x.B", "x.A"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Event<> ev;
    ev.Subscribe(x, &Listener::A);
    ev.Subscribe(y, &Listener::A);
    ev.Subscribe(x, &Listener::B);
    ev.Subscribe(x, &Listener::A);
    c.unsubscribe(ev, x, y);
    g_calls.clear();
    ev.Invoke();
    EXPECT_EQ(g_calls, c.expected);
  }
}

TEST_F(EventTest, ARaiseWorksOnACopyTakenAtTheRaise) {
  Event<> inner;
  inner.Subscribe(y, &Listener::B);
  e.Subscribe(nullptr, [&] {
    g_calls.push_back("first");
    e.Subscribe(y, &Listener::A);  // joins from the next raise
    e.Unsubscribe(x, &Listener::A);  // still runs in this raise
    inner.Invoke();                // a nested raise runs all its handlers first
  });
  e.Subscribe(x, &Listener::A);
  e.Invoke();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"first", "y.B", "x.A"}));
}

TEST_F(EventTest, HandlersOfDestroyedComponentsAreSkipped) {
  Event<int> withArg;
  int sum = 0;
  withArg.Subscribe(&sum, [&](int v) { sum += v; }, x);
  e.Subscribe(x, &Listener::A);
  e.Subscribe(y, &Listener::A);
  DestroyImmediate(x->gameObject());
  e.Invoke();
  withArg.Invoke(5);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"y.A"}));
  EXPECT_EQ(sum, 0);
  Event<> empty;
  empty.Invoke();  // raising with no handlers does nothing
}
