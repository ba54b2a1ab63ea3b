// Storage reuse: the block pool, and scene objects and components built in the storage of
// destroyed ones — a new copy must be as fresh as the first, and nothing that named the old one
// may see the new one.

#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/block_pool.h"
#include "engine/core/runtime.h"
#include "runtime_fixture.h"

using namespace engine;

namespace {

std::vector<std::string> g_log;

// Big enough to be the only thing of its size class in these tests, so the block a destroyed
// one leaves is the one the next takes (first in, first out included).
class Quiver : public Component {
 public:
  int arrows = 3;
  bool shot = false;
  std::vector<int> targets;
  std::array<char, 1700> padding{};

 protected:
  void Awake() override { g_log.push_back("Awake arrows=" + std::to_string(arrows) + " shot=" + (shot ? "1" : "0")); }
  void OnEnable() override { g_log.push_back("OnEnable"); }
  void Start() override {
    g_log.push_back("Start targets=" + std::to_string(targets.size()));
    --arrows;
    shot = true;
    targets.assign(40, 7);
    padding.fill('x');
  }
  void Update() override { ++arrows; }
  void OnDestroy() override { g_log.push_back("OnDestroy"); }
};

class Fletching : public Component {};

Prefab ArrowTemplate() {
  return Prefab("Arrow", [](GameObject& root) {
    root.AddComponent<Quiver>();
    GameObject& tip = root.GetScene().CreateObject("Tip", &root.transform());
    tip.AddComponent<Fletching>();
  });
}

}  // namespace

TEST(BlockPoolTest, AFreedBlockServesTheNextRequestOfItsClassOnly) {
  struct Case {
    const char* name;
    std::size_t freed, asked;
    bool reused;
  };
  // Sizes no other code in this test program asks for, so the lists hold only what a case frees.
  const Case cases[] = {
      {"the same size", 1288, 1288, true},
      {"a smaller size of the same class", 1370, 1350, true},
      {"the next class up", 1416, 1480, false},
      {"above the largest class: the heap's", pool::kMaxBlock + 64, pool::kMaxBlock + 64, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    void* first = pool::Allocate(c.freed);
    std::memset(first, 0xab, c.freed);  // all of it is usable
    const std::size_t keptBefore = pool::KeptBytes();
    pool::Release(first, c.freed);
    const std::size_t grown = pool::KeptBytes() - keptBefore;
    EXPECT_EQ(grown >= c.freed, c.freed <= pool::kMaxBlock);
    void* second = pool::Allocate(c.asked);
    std::memset(second, 0xcd, c.asked);
    if (c.freed <= pool::kMaxBlock) {
      EXPECT_EQ(second == first, c.reused);  // (the heap may reuse a block too)
    }
    EXPECT_EQ(pool::KeptBytes(), keptBefore + (c.reused ? 0 : grown));
    pool::Release(second, c.asked);
    pool::Trim();
  }
}

TEST(BlockPoolTest, WhatTheListsKeepStaysUnderItsLimit) {
  // Free far more than the limit at once: the rest goes back to the heap.
  constexpr std::size_t kBlock = 1024;
  std::vector<void*> blocks(2 * pool::kKeepLimit / kBlock);
  for (void*& b : blocks) b = pool::Allocate(kBlock);
  for (void* b : blocks) pool::Release(b, kBlock);
  EXPECT_LE(pool::KeptBytes(), pool::kKeepLimit);
  EXPECT_GT(pool::KeptBytes(), pool::kKeepLimit - 2 * pool::kMaxBlock);
  // And they serve again.
  for (void*& b : blocks) b = pool::Allocate(kBlock);
  for (void* b : blocks) pool::Release(b, kBlock);
  EXPECT_LE(pool::KeptBytes(), pool::kKeepLimit);
  pool::Trim();
  EXPECT_EQ(pool::KeptBytes(), 0u);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(BlockPoolDeathTest, AKeptBlockIsOutOfBounds) {
  void* block = pool::Allocate(1604);
  pool::Release(block, 1604);
  EXPECT_DEATH(static_cast<volatile char*>(block)[8] = 1, "use-after-poison");
  // Handed out again, it is whole.
  void* again = pool::Allocate(1604);
  std::memset(again, 0, 1604);
  pool::Release(again, 1604);
}
#endif

class StorageReuseTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    testsupport::RuntimeTest::SetUp();
    g_log.clear();
  }
};

TEST_F(StorageReuseTest, ACopyInADestroyedCopysStorageIsFreshAndOldHandlesStayAbsent) {
  GameObject& first = GetScene().Instantiate(ArrowTemplate(), {1, 2, 3}, kQuatIdentity);
  Quiver* oldQuiver = first.GetComponent<Quiver>();
  Handle<GameObject> oldObject(&first);
  Handle<Quiver> oldHandle(oldQuiver);
  Handle<Fletching> oldTip(first.transform().Child(0).gameObject().GetComponent<Fletching>());
  CachedComponent<Quiver> cached;  // kept by something outside the copy
  EXPECT_EQ(cached.Get(first), oldQuiver);
  Frames(3);
  ASSERT_TRUE(oldQuiver->shot);
  EXPECT_EQ(oldQuiver->arrows, 2 + 3);  // Start took one; an update in each of the three frames
  const void* oldStorage = oldQuiver;

  pool::Trim();  // the lists hold only what this copy leaves
  GetScene().Destroy(first);
  Frames(1);  // destroyed and freed at the end of this frame
  EXPECT_FALSE(oldObject);
  EXPECT_FALSE(oldHandle);
  EXPECT_FALSE(oldTip);

  g_log.clear();
  GameObject& second = GetScene().Instantiate(ArrowTemplate(), {4, 5, 6}, kQuatIdentity);
  auto* quiver = second.GetComponent<Quiver>();
  ASSERT_NE(quiver, nullptr);
  EXPECT_EQ(static_cast<const void*>(quiver), oldStorage) << "the new copy was meant to take the old one's storage";
  // Every field and the engine's own state as in a first copy; the hooks run again in order.
  EXPECT_EQ(quiver->arrows, 3);
  EXPECT_FALSE(quiver->shot);
  EXPECT_TRUE(quiver->targets.empty());
  EXPECT_EQ(quiver->padding[100], '\0');
  EXPECT_TRUE(quiver->Enabled());
  EXPECT_EQ(quiver->RunningCoroutineCount(), 0u);
  EXPECT_EQ(second.Name(), "Arrow");
  EXPECT_EQ(second.transform().Position(), Vec3(4, 5, 6));
  ASSERT_EQ(second.transform().ChildCount(), 1u);
  EXPECT_EQ(second.transform().Child(0).gameObject().Name(), "Tip");
  Frames(1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"Awake arrows=3 shot=0", "OnEnable", "Start targets=0"}));

  // Nothing that named the old copy reaches the new one, whatever the addresses.
  EXPECT_FALSE(oldObject);
  EXPECT_FALSE(oldHandle);
  EXPECT_EQ(oldHandle.Get(), nullptr);
  EXPECT_FALSE(oldTip);
  EXPECT_FALSE(oldHandle.SameTarget(Handle<Quiver>(quiver)));
  EXPECT_TRUE(Handle<Quiver>(quiver));
  // A cache asked of the new object answers for it, not from what it kept of the old one.
  second.AddComponent<Fletching>();
  second.GetComponent<Quiver>();
  EXPECT_EQ(cached.Get(second), quiver);
}

TEST_F(StorageReuseTest, CopiesTakeTheirTemplatesNamesWhateverNameWasThereBefore) {
  // Copies' long names reuse the room of the names of freed objects: each must read exactly its own.
  const char* names[] = {"Resource piece of the long kind", "Shorter but still long", "x",
                         "A name longer than any before it, by far", "Resource piece of the long kind"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    GameObject& copy = GetScene().Instantiate(Prefab(name, [](GameObject& root) {
      root.GetScene().CreateObject("a child with a long name of its own", &root.transform());
    }));
    EXPECT_EQ(copy.Name(), name);
    EXPECT_EQ(copy.transform().Child(0).gameObject().Name(), "a child with a long name of its own");
    EXPECT_EQ(GetScene().Find(name), &copy);
    GetScene().Destroy(copy);
    Frames(1);
    EXPECT_EQ(GetScene().Find(name), nullptr);
  }
}

TEST_F(StorageReuseTest, ACachedLookUpIsNotFooledByAnObjectInTheSameStorage) {
  // Same address, same number of components added: only the object's identity tells them apart.
  GameObject* a = &Make("a");
  auto* fletching = &a->AddComponent<Fletching>();
  CachedComponent<Fletching> cached;
  EXPECT_EQ(cached.Get(*a), fletching);
  const void* storage = a;
  pool::Trim();
  GetScene().DestroyImmediate(*a);
  Frames(1);
  GameObject* b = &Make("b");
  ASSERT_EQ(static_cast<const void*>(b), storage) << "b was meant to take a's storage";
  EXPECT_EQ(cached.Get(*b), nullptr);  // b has no Fletching of its own
  auto* own = &b->AddComponent<Fletching>();
  EXPECT_EQ(cached.Get(*b), own);
}

TEST_F(StorageReuseTest, CopiesMadeAndDestroyedInsideHooksAllWake) {
  // The scene's work lists are reused from call to call: a copy made, or an object activated or
  // destroyed, from inside a hook of another copy's waking must not take the outer call's list.
  struct Case {
    const char* name;
    std::function<void(GameObject&)> inAwake;
    size_t quivers;  // alive after it, the outer copy's three included
  };
  static std::function<void(GameObject&)> s_inAwake;
  class Nester : public Component {
   protected:
    void Awake() override {
      auto f = std::move(s_inAwake);
      s_inAwake = nullptr;
      if (f) f(gameObject());
    }
  };
  const Prefab inner("Inner", [](GameObject& root) { root.AddComponent<Quiver>(); });
  const std::vector<Case> cases = {
      {"a copy made", [&](GameObject& g) { g.GetScene().Instantiate(inner); }, 4},
      {"a sleeping object activated",
       [&](GameObject& g) {
         GameObject& sleeper = g.GetScene().CreateObject("sleeper");
         sleeper.SetActive(false);
         sleeper.AddComponent<Quiver>();
         sleeper.SetActive(true);
       },
       4},
      {"a copy made and destroyed at once",
       [&](GameObject& g) { g.GetScene().DestroyImmediate(g.GetScene().Instantiate(inner)); }, 3},
  };
  const Prefab outer("Outer", [](GameObject& root) {
    root.AddComponent<Nester>();
    for (const char* name : {"a", "b", "c"}) root.GetScene().CreateObject(name, &root.transform()).AddComponent<Quiver>();
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s_inAwake = c.inAwake;
    GameObject& copy = GetScene().Instantiate(outer);
    for (size_t i = 0; i < copy.transform().ChildCount(); ++i) {
      auto* q = copy.transform().Child(i).gameObject().GetComponent<Quiver>();
      ASSERT_NE(q, nullptr);
      EXPECT_TRUE(q->IsActiveAndEnabled()) << copy.transform().Child(i).gameObject().Name();
    }
    EXPECT_EQ(GetScene().FindObjectsOfType<Quiver>().size(), c.quivers);
    GetScene().Clear();
    Frames(1);
  }
}
