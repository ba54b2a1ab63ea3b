// What the scene keeps instead of working out again on every call: a component's active-and-
// enabled state, and a component's cached look-up of a neighbour on its object.

#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "runtime_fixture.h"

using namespace engine;

namespace {

class Counter : public Component {
 public:
  int updates = 0;

 protected:
  void Update() override { ++updates; }
};

class Other : public Component {};

// Looks up its object's Counter every frame through a cache, the way game components do.
class Looker : public Component {
 public:
  Counter* Found() { return _counter.Get(gameObject()); }

 private:
  CachedComponent<Counter> _counter;
};

}  // namespace

class CachedStateTest : public testsupport::RuntimeTest {};

TEST_F(CachedStateTest, ActiveAndEnabledFollowsEveryChangeAboveAndOnTheComponent) {
  GameObject& top = Make("top");
  GameObject& middle = Make("middle", &top.transform());
  GameObject& leaf = Make("leaf", &middle.transform());
  GameObject& elsewhere = Make("elsewhere");
  elsewhere.SetActive(false);
  auto& c = leaf.AddComponent<Counter>();
  Frames(1);
  ASSERT_TRUE(c.IsActiveAndEnabled());
  ASSERT_EQ(c.updates, 1);

  struct Step {
    const char* what;
    std::function<void()> act;
    bool live;
  };
  const Step steps[] = {
      {"grandparent off", [&] { top.SetActive(false); }, false},
      {"grandparent on", [&] { top.SetActive(true); }, true},
      {"parent off", [&] { middle.SetActive(false); }, false},
      {"disabled while the parent is off", [&] { c.SetEnabled(false); }, false},
      {"parent on, still disabled", [&] { middle.SetActive(true); }, false},
      {"enabled", [&] { c.SetEnabled(true); }, true},
      {"moved under an inactive object", [&] { leaf.transform().SetParent(&elsewhere.transform()); }, false},
      {"that object on", [&] { elsewhere.SetActive(true); }, true},
      {"moved back to the root", [&] { leaf.transform().SetParent(nullptr); }, true},
      {"own object off", [&] { leaf.SetActive(false); }, false},
      {"own object on", [&] { leaf.SetActive(true); }, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(c.IsActiveAndEnabled(), s.live);
    // The per-frame hooks go by the same state.
    const int before = c.updates;
    Frames(1);
    EXPECT_EQ(c.updates, before + (s.live ? 1 : 0));
  }
  GetScene().DestroyImmediate(c);
  EXPECT_FALSE(c.IsActiveAndEnabled());  // memory kept until the end of the frame
}

TEST_F(CachedStateTest, ActiveAndEnabledOfNewAndDestroyedComponents) {
  GameObject& sleeping = Make("sleeping");
  sleeping.SetActive(false);
  auto& asleep = sleeping.AddComponent<Counter>();
  EXPECT_FALSE(asleep.IsActiveAndEnabled());  // not awake yet
  sleeping.SetActive(true);
  EXPECT_TRUE(asleep.IsActiveAndEnabled());

  GameObject& parent = Make("parent");
  GameObject& child = Make("child", &parent.transform());
  auto& onChild = child.AddComponent<Counter>();
  EXPECT_TRUE(onChild.IsActiveAndEnabled());
  GetScene().DestroyImmediate(parent);
  EXPECT_FALSE(onChild.IsActiveAndEnabled());
}

TEST_F(CachedStateTest, CachedLookupSeesComponentsAddedDestroyedAndReplaced) {
  GameObject& g = Make("unit");
  auto& looker = g.AddComponent<Looker>();
  EXPECT_EQ(looker.Found(), nullptr);

  auto& first = g.AddComponent<Counter>();
  EXPECT_EQ(looker.Found(), &first);
  g.AddComponent<Other>();
  auto& second = g.AddComponent<Counter>();
  EXPECT_EQ(looker.Found(), &first);  // still the first of its kind

  GetScene().DestroyImmediate(first);
  EXPECT_EQ(looker.Found(), &second);
  GetScene().DestroyImmediate(second);
  EXPECT_EQ(looker.Found(), nullptr);
  Frames(1);  // the dead entries are freed
  auto& replacement = g.AddComponent<Counter>();
  EXPECT_EQ(looker.Found(), &replacement);

  // A destruction at the end of the frame counts once it happens.
  GetScene().Destroy(replacement);
  EXPECT_EQ(looker.Found(), &replacement);
  Frames(1);
  EXPECT_EQ(looker.Found(), nullptr);
}
