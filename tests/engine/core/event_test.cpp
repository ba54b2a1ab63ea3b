// Multicast event semantics.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/event.h"
#include "engine/core/runtime.h"
#include "runtime_fixture.h"

using namespace engine;

namespace {
// Checks which handlers of an Event run, in what order and how often, when handlers are added,
// removed or lose their owner, also in the middle of a raise. Handlers append a short name to one
// shared list, and each test compares that list with the expected sequence after Invoke. The list
// is global and outlives a test, so it has to be cleared in SetUp and before any raise that is
// judged alone.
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
  // The base SetUp has to run first, since Make needs the runtime it prepares. ChangesDuringARaise
  // also calls this by hand to get a new x and y for each case.
  void SetUp() override {
    testsupport::RuntimeTest::SetUp();
    g_calls.clear();
    x = &Make("x").AddComponent<Listener>();
    x->name = "x";
    y = &Make("y").AddComponent<Listener>();
    y->name = "y";
  }

 public:  // the case tables below reach them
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

// Each case starts from x.A, y.A, x.B, x.A and removes something. Unsubscribing x.A takes the
// fourth entry and leaves the first, so the result is x.A, y.A, x.B. Equality needs both the same
// object and the same method.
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
         // The first call removed the only x.B; this one finds no equal handler and must leave
         // both x.A entries alone.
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

TEST_F(EventTest, ChangesDuringARaise) {
  // Handlers added during a raise join from the next raise; handlers removed (or whose owner is
  // destroyed) during a raise are skipped for the rest of it.
  struct Case {
    const char* name;
    std::function<void(EventTest&, Event<>&)> during;  // runs in the first handler
    std::vector<std::string> firstRaise, secondRaise;
  };
  const std::vector<Case> cases = {
      {"added joins from the next raise", [](EventTest& t, Event<>& ev) { ev.Subscribe(t.y, &Listener::A); },
       {"first", "x.A", "y.B"}, {"first", "x.A", "y.B", "y.A"}},
      {"removed method is skipped", [](EventTest& t, Event<>& ev) { ev.Unsubscribe(t.x, &Listener::A); },
       {"first", "y.B"}, {"first", "y.B"}},
      {"removed key is skipped", [](EventTest&, Event<>& ev) { ev.Unsubscribe(&g_calls); },
       {"first", "x.A"}, {"first", "x.A"}},
      {"destroyed owner is skipped", [](EventTest& t, Event<>&) { DestroyImmediate(t.y->gameObject()); },
       {"first", "x.A"}, {"first", "x.A"}},
      {"cleared runs nothing more", [](EventTest&, Event<>& ev) { ev.Clear(); }, {"first"}, {}},
      {"added then removed never runs",
       [](EventTest& t, Event<>& ev) {
         ev.Subscribe(t.y, &Listener::A);
         ev.Unsubscribe(t.y, &Listener::A);
       },
       {"first", "x.A", "y.B"}, {"first", "x.A", "y.B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One case destroys y's object, so every case gets fresh listeners. This has to come before
    // the subscriptions below, which take the new x and y.
    TearDown();
    SetUp();
    Event<> ev;
    bool once = true;
    ev.Subscribe(nullptr, [&] {
      g_calls.push_back("first");
      // The change is made in the first raise only. Without the flag the second raise would, for
      // example, subscribe y.A once more.
      if (std::exchange(once, false)) c.during(*this, ev);
    });
    ev.Subscribe(x, &Listener::A);
    // The first argument is the key that Unsubscribe(&g_calls) matches; the last is the owner,
    // whose destruction makes the event skip the handler. The lambda uses y, so running it after y
    // is destroyed would touch a dead component.
    ev.Subscribe(&g_calls, [this] { y->B(); }, y);
    ev.Invoke();
    EXPECT_EQ(g_calls, c.firstRaise);
    g_calls.clear();
    ev.Invoke();
    EXPECT_EQ(g_calls, c.secondRaise);
  }
}

TEST_F(EventTest, ANestedRaiseRunsAllItsHandlersFirst) {
  Event<> inner;
  inner.Subscribe(y, &Listener::B);
  int depth = 0;
  e.Subscribe(nullptr, [&] {
    g_calls.push_back("first");
    inner.Invoke();
    // The outer raise logs first, y.B and then raises e again. That inner raise logs first, y.B,
    // x.A and ends, as depth is now 1; only then does the outer one go on to its own x.A.
    if (depth++ == 0) e.Invoke();  // the same event again, from inside its own raise
  });
  e.Subscribe(x, &Listener::A);
  e.Invoke();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"first", "y.B", "first", "y.B", "x.A", "x.A"}));
}

TEST_F(EventTest, ASubscriptionTokenUnsubscribesWhenDropped) {
  int calls = 0;
  {
    Subscription token = e.Listen([&] { ++calls; });
    e.Invoke();
    // Moving hands the subscription over: the second raise still counts, giving 2, and the emptied
    // token must not unsubscribe when it goes. The third raise comes after the block has dropped
    // the moved token, so the count stays 2.
    Subscription moved = std::move(token);
    e.Invoke();
  }
  e.Invoke();
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(e.Empty());
  // A token may outlive its event.
  Subscription outliving;
  {
    Event<> shortLived;
    outliving = shortLived.Listen([&] { ++calls; });
  }
  outliving.Reset();
  // Dropped during a raise: skipped for the rest of it.
  Subscription second;
  // The handler captures second by reference and so can be subscribed before second holds
  // anything. It runs first and drops second before its turn, which keeps calls at 2.
  Subscription first = e.Listen([&] { second.Reset(); });
  second = e.Listen([&] { ++calls; });
  e.Invoke();
  EXPECT_EQ(calls, 2);
}

TEST_F(EventTest, HandlersOfDestroyedComponentsAreSkipped) {
  Event<int> withArg;
  int sum = 0;
  // Here &sum is only the key. The owner is x, so destroying x's object must silence this lambda
  // although it never uses x.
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
