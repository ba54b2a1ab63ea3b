// Creation order of template copies, destruction timing, and handles to destroyed targets.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "runtime_fixture.h"

using namespace engine;

namespace {

// Follows objects, components and services from creation to destruction and checks the order of
// their hooks and when handles, lookups and service queries stop finding them. Probe components
// write each hook into a shared log, which the tests compare as a whole sequence. Hooks of waking
// and enabling run inside the call that causes them, Start waits for the next frame, and Destroy
// takes effect at the end of a frame while DestroyImmediate does so at once. The log is global, so
// it is cleared before each test and before each step that is judged alone.
std::vector<std::string> g_log;

class Probe : public Component {
 public:
  explicit Probe(std::string name) : name(std::move(name)) {}
  std::string name;
  // Starts at a position no test uses, so a probe that never woke cannot pass the position checks.
  Vec3 positionAtAwake{-1.0f};
  bool childExistedAtAwake = false;

 protected:
  void Awake() override {
    g_log.push_back(name + ".Awake");
    // Position and child count are taken during Awake, since they prove that the copy was complete
    // and in place by then; read later, they would show nothing about the order.
    positionAtAwake = transform().Position();
    childExistedAtAwake = transform().ChildCount() > 0;
  }
  void OnEnable() override { g_log.push_back(name + ".OnEnable"); }
  void Start() override { g_log.push_back(name + ".Start"); }
  void OnDisable() override { g_log.push_back(name + ".OnDisable"); }
  void OnDestroy() override { g_log.push_back(name + ".OnDestroy"); }
};

// Builds a root with an active child two units above it and an inactive second child, each with
// its own Probe. The children's order matters: the tests reach them as Child(0) and Child(1).
Prefab TwoLevelTemplate() {
  return Prefab("Tower", [](GameObject& root) {
    root.AddComponent<Probe>("root");
    GameObject& child = root.GetScene().CreateObject("child", &root.transform());
    child.transform().SetLocalPosition({0, 2, 0});
    child.AddComponent<Probe>("child");
    GameObject& hidden = root.GetScene().CreateObject("hidden", &root.transform());
    // Has to come before AddComponent. On an active object the new Probe would be due to wake with
    // the rest of the copy.
    hidden.SetActive(false);
    hidden.AddComponent<Probe>("hidden");
  });
}

}  // namespace

class LifetimeTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    testsupport::RuntimeTest::SetUp();
    g_log.clear();
  }
};

TEST_F(LifetimeTest, TemplateCopyIsBuiltAndPosedBeforeAnyComponentWakes) {
  GameObject& copy = GetScene().Instantiate(TwoLevelTemplate(), {10, 0, 0}, kQuatIdentity);
  // Parents before children, every Awake before any OnEnable; the inactive child sleeps.
  EXPECT_EQ(g_log, (std::vector<std::string>{"root.Awake", "child.Awake", "root.OnEnable", "child.OnEnable"}));
  auto* root = copy.GetComponent<Probe>();
  auto* child = copy.transform().Child(0).gameObject().GetComponent<Probe>();
  EXPECT_TRUE(root->childExistedAtAwake);
  EXPECT_EQ(root->positionAtAwake, Vec3(10, 0, 0));
  // The copy is placed at (10, 0, 0) and the child sits at a local (0, 2, 0), so it must already
  // see the combined position when it wakes.
  EXPECT_EQ(child->positionAtAwake, Vec3(10, 2, 0));

  g_log.clear();
  // The first activation wakes and enables the sleeping Probe within this call. Its Start waits
  // for the next frame and then runs along with those of the other two.
  copy.transform().Child(1).gameObject().SetActive(true);
  EXPECT_EQ(g_log, (std::vector<std::string>{"hidden.Awake", "hidden.OnEnable"}));
  g_log.clear();
  Frames(1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"root.Start", "child.Start", "hidden.Start"}));
}

// Runs each delay and counts the frames until the handle to the object reads absent. Half a second
// at 60 frames a second gives 30; a delay of 0 still lasts to the end of the next frame; a
// negative one stands for DestroyImmediate and gives 0.
TEST_F(LifetimeTest, DestroyTimingAndHandles) {
  struct Case {
    const char* name;
    double delay;           // < 0: destroy at once
    int framesUntilAbsent;  // frames after the call at whose end the handle reads absent
  };
  const Case cases[] = {
      {"at once", -1, 0},
      {"end of frame", 0, 1},
      {"after 0.5 s of game time", 0.5, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& go = Make("victim");
    Probe& probe = go.AddComponent<Probe>("p");
    Handle<GameObject> h(&go);
    Handle<Probe> hp(&probe);
    Frames(1);
    if (c.delay < 0) {
      DestroyImmediate(go);
    } else {
      Destroy(go, c.delay);
    }
    int frames = 0;
    // The limit of 100 makes a destruction that never happens fail the count instead of looping
    // forever.
    while (h && frames < 100) {
      // While the object is present its component must be too; both handles have to turn absent in
      // the same frame.
      EXPECT_TRUE(hp) << "a component outlived its object";
      Frames(1);
      ++frames;
    }
    EXPECT_EQ(frames, c.framesUntilAbsent);
    EXPECT_FALSE(hp);
    EXPECT_EQ(hp.Get(), nullptr);
  }
}

TEST_F(LifetimeTest, DestroyingAParentTakesItsChildrenAndTheirHandles) {
  GameObject& parent = Make("parent");
  GameObject& child = Make("child", &parent.transform());
  GameObject& grandchild = Make("grandchild", &child.transform());
  grandchild.AddComponent<Probe>("g");
  // Handles and not plain pointers, because they can still be asked about their target after it
  // has been destroyed.
  Handle<GameObject> hc(&child), hg(&grandchild);
  const size_t before = GetScene().ObjectCount();
  DestroyImmediate(parent);
  EXPECT_FALSE(hc);
  EXPECT_FALSE(hg);
  // The count drops by the whole subtree at once, parent, child and grandchild, without waiting
  // for the end of the frame.
  EXPECT_EQ(GetScene().ObjectCount(), before - 3);
  // There is no g.Start, because no frame ran between adding the component and destroying it.
  EXPECT_EQ(g_log, (std::vector<std::string>{"g.Awake", "g.OnEnable", "g.OnDisable", "g.OnDestroy"}));
  Frames(1);  // the memory goes at the end of the frame; nothing may touch it
}

TEST_F(LifetimeTest, ScheduledDestructionStillCountsAsExistingUntilItHappens) {
  GameObject& go = Make("soon");
  Handle<GameObject> h(&go);
  Destroy(go);
  EXPECT_TRUE(h);
  EXPECT_NE(GetScene().Find("soon"), nullptr);
  Frames(1);
  EXPECT_FALSE(h);
  EXPECT_EQ(GetScene().Find("soon"), nullptr);
}

TEST_F(LifetimeTest, DestroyingAComponentLeavesItsObject) {
  GameObject& go = Make("holder");
  Probe& probe = go.AddComponent<Probe>("p");
  Handle<Probe> hp(&probe);
  Destroy(probe);
  // Until the end of the frame a component due for destruction is still found, just like an
  // object.
  EXPECT_EQ(go.GetComponent<Probe>(), &probe);
  Frames(1);
  EXPECT_FALSE(hp);
  EXPECT_EQ(go.GetComponent<Probe>(), nullptr);
  EXPECT_TRUE(go.Exists());
}

TEST_F(LifetimeTest, SurvivingObjectsOutliveASceneLoad) {
  // The builder only runs when the scene is loaded, so finding "fresh" afterwards proves the new
  // scene was built.
  Rt().RegisterScene(1, [](Scene& s) { s.CreateObject("fresh"); });
  GameObject& keep = Make("keep");
  // Has to be marked before the load is carried out; "drop", which is not, goes with the old
  // scene.
  GetScene().DontDestroyOnLoad(keep);
  Handle<GameObject> hk(&keep), hd(&Make("drop"));
  Rt().LoadScene(1);
  EXPECT_TRUE(hd);  // loading happens at the end of the frame
  Frames(1);
  EXPECT_TRUE(hk);
  EXPECT_FALSE(hd);
  EXPECT_NE(GetScene().Find("fresh"), nullptr);
  EXPECT_EQ(Rt().LoadedSceneIndex(), 1);
}

TEST_F(LifetimeTest, LookupsFollowSceneOrderAndActivity) {
  GameObject& a = Make("a");
  GameObject& b = Make("b", &a.transform());
  GameObject& c = Make("c");
  Probe& pb = b.AddComponent<Probe>("b");
  Probe& pc = c.AddComponent<Probe>("c");
  EXPECT_EQ(GetScene().FindObjectOfType<Probe>(), &pb);
  // The object a has no Probe itself, so the search has to go down to b. From b the search towards
  // the parents starts with b itself.
  EXPECT_EQ(a.GetComponentInChildren<Probe>(), &pb);
  EXPECT_EQ(b.GetComponentInParent<Probe>(), &pb);
  // Lookups now pass over b, so the scene search falls through to c. Passing true includes
  // inactive objects again, still in scene order.
  b.SetActive(false);
  EXPECT_EQ(GetScene().FindObjectOfType<Probe>(), &pc);
  EXPECT_EQ(a.GetComponentInChildren<Probe>(), nullptr);
  EXPECT_EQ(a.GetComponentInChildren<Probe>(true), &pb);
  EXPECT_EQ(GetScene().FindObjectsOfType<Probe>(true), (std::vector<Probe*>{&pb, &pc}));
}

namespace {
// A Probe that differs only in its wake pass, so any change in the order of Awake comes from that
// number alone.
class EngineLike : public Probe {
 public:
  using Probe::Probe;
  int WakePass() const override { return 0; }
};
}  // namespace

TEST_F(LifetimeTest, EngineComponentsOfACopyWakeBeforeGameComponents) {
  const Prefab twoTiles("Level", [](GameObject& root) {
    for (const char* n : {"a", "b"}) {
      GameObject& tile = root.GetScene().CreateObject(n, &root.transform());
      // The game component is added first on each tile, so the order of adding would wake a-game
      // first. The expected log has both colliders awake before either game component, while
      // OnEnable still goes object by object in the order of adding.
      tile.AddComponent<Probe>(std::string(n) + "-game");
      tile.AddComponent<EngineLike>(std::string(n) + "-collider");
    }
  });
  GetScene().Instantiate(twoTiles, kVecZero, kQuatIdentity);
  EXPECT_EQ(g_log, (std::vector<std::string>{"a-collider.Awake", "b-collider.Awake", "a-game.Awake", "b-game.Awake",
                                             "a-game.OnEnable", "a-collider.OnEnable", "b-game.OnEnable",
                                             "b-collider.OnEnable"}));
}

namespace {
// Destroys itself at once from one hook; its siblings on the object must still get that hook.
class SelfDestroyer : public Probe {
 public:
  // The message handler is registered here, so "Ping" goes through the same Fire as the overridden
  // hooks.
  SelfDestroyer(std::string name, std::string hook) : Probe(std::move(name)), hook(std::move(hook)) {
    RegisterMessage("Ping", [this] { Fire("Ping"); });
  }
  std::string hook;

 protected:
  void Awake() override { Fire("Awake"); }
  void OnEnable() override { Fire("OnEnable"); }
  void OnDisable() override { Fire("OnDisable"); }

 private:
  // Logs before destroying, and touches no member afterwards. Destroying an enabled component
  // calls OnDisable, which comes back into this method with a different name: with "Ping" as the
  // hook the log gets A.Ping and then A.OnDisable. If A dies in Awake it was never enabled, so no
  // A.OnDisable follows.
  void Fire(const std::string& now) {
    g_log.push_back(name + "." + now);
    if (now == hook) DestroyImmediate(*this);
  }
};
class Pinged : public Probe {
 public:
  explicit Pinged(std::string name) : Probe(std::move(name)) {
    // The this-> is needed: inside the constructor a bare name means the parameter, which the
    // lambda does not capture.
    RegisterMessage("Ping", [this] { g_log.push_back(this->name + ".Ping"); });
  }
};
}  // namespace

TEST_F(LifetimeTest, AComponentDestroyingItselfInAHookLeavesItsSiblingsTheirTurn) {
  struct Case {
    const char* name;
    const char* hook;                           // the hook in which A destroys itself
    std::function<void(GameObject&)> build;     // adds A, B, C and runs the hook
    std::vector<std::string> expected;          // what B and C (and A) logged
  };
  // A always goes first, so its destruction happens while B and C are still waiting for the same
  // hook. Skipping an entry when the list changes would show up as a missing B.
  auto addThree = [](GameObject& g, const char* hook) {
    g.AddComponent<SelfDestroyer>("A", hook);
    g.AddComponent<Pinged>("B");
    g.AddComponent<Pinged>("C");
  };
  const std::vector<Case> cases = {
      {"waking a template copy", "Awake",
       [&](GameObject& holder) {
         // The copy becomes the holder's first child, so in this case the three components sit on
         // that child and not on the holder itself.
         holder.GetScene().Instantiate(Prefab("three", [&](GameObject& root) { addThree(root, "Awake"); }),
                                       &holder.transform());
       },
       {"A.Awake", "B.Awake", "C.Awake", "B.OnEnable", "C.OnEnable"}},
      {"activating an object", "Awake",
       [&](GameObject& holder) {
         // Adding to an active object would wake each component on its own. Deactivating first
         // makes all three wake together in the SetActive(true) below.
         holder.SetActive(false);
         addThree(holder, "Awake");
         holder.SetActive(true);
       },
       {"A.Awake", "B.Awake", "C.Awake", "B.OnEnable", "C.OnEnable"}},
      {"enabling on activation", "OnEnable",
       [&](GameObject& holder) {
         holder.SetActive(false);
         addThree(holder, "OnEnable");
         holder.SetActive(true);
       },
       {"A.Awake", "B.Awake", "C.Awake", "A.OnEnable", "A.OnDisable", "B.OnEnable", "C.OnEnable"}},
      {"disabling on deactivation", "OnDisable",
       [&](GameObject& holder) {
         addThree(holder, "OnDisable");
         // Drops the lines logged while the three were added, so only the hook under test is
         // compared.
         g_log.clear();
         holder.SetActive(false);
       },
       {"A.OnDisable", "B.OnDisable", "C.OnDisable"}},
      {"a message", "Ping",
       [&](GameObject& holder) {
         addThree(holder, "Ping");
         g_log.clear();
         holder.SendMessage("Ping");
       },
       {"A.Ping", "A.OnDisable", "B.Ping", "C.Ping"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_log.clear();
    GameObject& holder = Make("holder");
    c.build(holder);
    std::vector<std::string> log;
    // OnDestroy lines are left out, so the comparison does not depend on when A's OnDestroy runs
    // relative to its siblings' hooks.
    for (const std::string& line : g_log)
      if (line.find("Destroy") == std::string::npos) log.push_back(line);
    EXPECT_EQ(log, c.expected);
    Frames(1);  // the dead entry is dropped at the end of the frame; the siblings stay
    // Picks the object that carries the components: the template copy if there is one, otherwise
    // the holder.
    GameObject& g = holder.transform().ChildCount() > 0 ? holder.transform().Child(0).gameObject() : holder;
    EXPECT_EQ(g.GetComponents<Pinged>().size(), 2u);
    EXPECT_EQ(g.GetComponent<SelfDestroyer>(), nullptr);
    DestroyImmediate(holder);
  }
}

namespace {

// Services that note what they find of each other when they are made and when they go.
struct FirstService : Service {
  explicit FirstService(Runtime& r) : runtime(r) {}
  ~FirstService() override;
  Runtime& runtime;
};
struct SecondService : Service {
  // Looks for the other service without making it, so the pointer tells which of the two was made
  // first.
  explicit SecondService(Runtime& r) : runtime(r) { firstAtStart = runtime.FindService<FirstService>(); }
  ~SecondService() override;
  Runtime& runtime;
  FirstService* firstAtStart = nullptr;
};
struct Teardown {
  // Each flag starts at the opposite of what the test expects, so a destructor that never ran
  // fails the checks.
  bool firstSawSecond = false, firstSawItself = true, secondSawFirst = true, secondSawItself = true;
};
Teardown g_teardown;
// Defined down here because it names SecondService, which is declared after FirstService.
FirstService::~FirstService() {
  g_teardown.firstSawSecond = runtime.FindService<SecondService>() != nullptr;
  g_teardown.firstSawItself = runtime.FindService<FirstService>() != nullptr;
}
SecondService::~SecondService() {
  g_teardown.secondSawFirst = runtime.FindService<FirstService>() != nullptr;
  g_teardown.secondSawItself = runtime.FindService<SecondService>() != nullptr;
}

}  // namespace

// SecondService is made first here, so on teardown FirstService goes first and still finds it. By
// the time SecondService goes, the other is no longer found. Neither finds itself from its own
// destructor.
TEST(Services, EachTypeIsMadeOnceAndFoundPerRuntimeAndGoesInReverseOrder) {
  RuntimeOptions options;
  options.simulatedClock = true;
  {
    Runtime runtime(options);
    EXPECT_EQ(runtime.FindService<SecondService>(), nullptr);
    EXPECT_EQ(runtime.FindService<FirstService>(), nullptr);
    SecondService& second = runtime.GetService<SecondService>();
    EXPECT_EQ(second.firstAtStart, nullptr) << "not made yet";
    EXPECT_EQ(runtime.FindService<FirstService>(), nullptr) << "looking does not make one";
    FirstService& first = runtime.GetService<FirstService>();
    EXPECT_EQ(&runtime.GetService<SecondService>(), &second);
    EXPECT_EQ(&runtime.GetService<FirstService>(), &first);
    EXPECT_EQ(runtime.FindService<FirstService>(), &first);
    EXPECT_EQ(runtime.FindService<SecondService>(), &second);
    // Resets the flags just before the runtime goes out of scope, so they hold only what this
    // teardown writes.
    g_teardown = {};
  }
  // The last made (the first service) goes first; one on its way out is no longer found.
  EXPECT_TRUE(g_teardown.firstSawSecond);
  EXPECT_FALSE(g_teardown.secondSawFirst);
  EXPECT_FALSE(g_teardown.firstSawItself);
  EXPECT_FALSE(g_teardown.secondSawItself);
  {
    // A later runtime starts with none of the earlier one's services, in either order.
    Runtime runtime(options);
    EXPECT_EQ(runtime.FindService<SecondService>(), nullptr);
    EXPECT_EQ(runtime.FindService<FirstService>(), nullptr);
    FirstService& first = runtime.GetService<FirstService>();
    EXPECT_EQ(runtime.FindService<SecondService>(), nullptr);
    // This time the first service exists already, so the constructor of the second finds it; in
    // the earlier runtime the same lookup gave null.
    EXPECT_EQ(runtime.GetService<SecondService>().firstAtStart, &first);
  }
}
