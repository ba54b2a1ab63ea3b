// The animator on the frame loop: parameter ids, transitions, cross-fades, animation events
// (timing, once per loop, the right receiver), enabling, the pose of a model's parts, and the
// checks of a controller.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "engine/motion/animator.h"
#include "engine/motion/animator_controller.h"
#include "runtime_fixture.h"

using namespace engine;

namespace {

struct Received {
  std::string object;
  std::string message;
  double gameTime;
  float normalizedTime;
};
std::vector<Received> g_received;

// Listens for the event names the game's animations use, as the game's components do.
class Receiver : public Component {
 public:
  Receiver() {
    for (const char* name : {"AttackFromAnimation", "HitResource", "DisarmTool"})
      RegisterMessage(name, [this, name] {
        auto* animator = GetComponent<Animator>();
        g_received.push_back({gameObject().Name(), name, Time::GameTime(), animator ? animator->NormalizedTime() : -1});
        if (onMessage) onMessage(name);
      });
  }
  std::function<void(const std::string&)> onMessage;
};

// Another component on the same object that answers only one name.
class AttackOnly : public Component {
 public:
  AttackOnly() {
    RegisterMessage("AttackFromAnimation", [this] { ++attacks; });
  }
  int attacks = 0;
};

AnimatorState State(std::string name, float length, bool loop, std::vector<AnimationEvent> events = {}) {
  AnimatorState s;
  s.name = name;
  s.clip.name = std::move(name);
  s.clip.length = length;
  s.clip.loop = loop;
  s.clip.events = std::move(events);
  return s;
}

// Idle <-> Walk on the bool "Walk"; Attack (not looping, hit at 0.4 s of 0.6 s) on "Attack",
// back to Idle at its end; any state -> Chop (a 1 s loop that hits at 0.5 and disarms at 0.9)
// while "Chop" holds; "Falling" starts true.
std::shared_ptr<AnimatorController> UnitController() {
  auto c = std::make_shared<AnimatorController>();
  c->name = "unit";
  c->parameters = {{"Walk", AnimatorParameterType::Bool, 0},
                   {"Attack", AnimatorParameterType::Bool, 0},
                   {"Chop", AnimatorParameterType::Bool, 0},
                   {"Falling", AnimatorParameterType::Bool, 1},
                   {"Speed", AnimatorParameterType::Float, 0},
                   {"Jump", AnimatorParameterType::Trigger, 0},
                   {"Combo", AnimatorParameterType::Int, 0}};
  c->states = {State("Idle", 1.0f, true), State("Walk", 0.8f, true),
               State("Attack", 0.6f, false, {{0.4f, "AttackFromAnimation"}}),
               State("Chop", 1.0f, true, {{0.5f, "HitResource"}, {0.9f, "DisarmTool"}}), State("Jump", 0.5f, false)};
  c->transitions = {
      {"", "Jump", {{"Jump", ConditionMode::If}}, false, 1, 0},
      {"Idle", "Walk", {{"Walk", ConditionMode::If}}, false, 1, 0},
      {"Walk", "Idle", {{"Walk", ConditionMode::IfNot}}, false, 1, 0},
      {"Idle", "Attack", {{"Attack", ConditionMode::If}}, false, 1, 0},
      {"Attack", "Idle", {}, true, 1.0f, 0},
      {"Idle", "Chop", {{"Chop", ConditionMode::If}}, false, 1, 0},
      {"Chop", "Idle", {{"Chop", ConditionMode::IfNot}}, false, 1, 0},
      {"Jump", "Idle", {}, true, 1.0f, 0},
  };
  return c;
}

}  // namespace

class AnimatorTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    testsupport::RuntimeTest::SetUp();
    g_received.clear();
  }
  Animator& MakeUnit(const std::string& name, std::shared_ptr<const AnimatorController> controller = UnitController()) {
    GameObject& g = Make(name);
    auto& animator = g.AddComponent<Animator>();
    EXPECT_TRUE(animator.SetController(std::move(controller)).Ok());
    g.AddComponent<Receiver>();
    return animator;
  }
  int Count(const std::string& message) const {
    int n = 0;
    for (const auto& r : g_received) n += r.message == message;
    return n;
  }
};

TEST(AnimatorHashTest, IdsComeFromTheNameAlone) {
  EXPECT_EQ(Animator::StringToHash("Walk"), Animator::StringToHash(std::string("Wa") + "lk"));
  EXPECT_NE(Animator::StringToHash("Walk"), Animator::StringToHash("walk"));
  // Pinned so ids stay the same from run to run and build to build (32-bit FNV-1a).
  EXPECT_EQ(Animator::StringToHash(""), static_cast<int>(2166136261u));
  EXPECT_EQ(Animator::StringToHash("a"), static_cast<int>(0xe40c292cu));
}

TEST_F(AnimatorTest, ParametersByNameOrIdWithDefaultsAndWarningsForMistakes) {
  Animator& a = MakeUnit("unit");
  EXPECT_TRUE(a.GetBool("Falling"));
  EXPECT_FALSE(a.GetBool(Animator::StringToHash("Walk")));
  a.SetFloat(Animator::StringToHash("Speed"), 3.5f);
  EXPECT_EQ(a.GetFloat("Speed"), 3.5f);
  a.SetInteger("Combo", 4);
  EXPECT_EQ(a.GetInteger("Combo"), 4);

  testsupport::LogCapture log;
  a.SetBool("Run", true);
  a.SetBool("Run", true);
  EXPECT_FALSE(a.GetBool("Run"));
  a.SetBool("Speed", true);  // a float
  EXPECT_EQ(a.GetFloat("Speed"), 3.5f);
  EXPECT_EQ(log.Count("no parameter with id"), 1);  // once per id, not every frame
  EXPECT_EQ(log.Count("\"Speed\" is a float, not a bool"), 1);
  EXPECT_FALSE(a.HasParameter(Animator::StringToHash("Run")));
  EXPECT_TRUE(a.HasParameter(Animator::StringToHash("Jump")));
}

TEST_F(AnimatorTest, TransitionsFollowTheParameters) {
  Animator& a = MakeUnit("unit");
  EXPECT_EQ(a.CurrentStateName(), "Idle");
  a.SetBool("Walk", true);
  Frames(1);
  EXPECT_EQ(a.CurrentStateName(), "Walk");
  a.SetBool("Walk", false);
  Frames(1);
  EXPECT_EQ(a.CurrentStateName(), "Idle");

  // A trigger is used up by the transition that tests it.
  a.SetTrigger("Jump");
  EXPECT_TRUE(a.GetBool(Animator::StringToHash("Jump")));
  Frames(1);
  EXPECT_EQ(a.CurrentStateName(), "Jump");
  EXPECT_FALSE(a.GetBool(Animator::StringToHash("Jump")));
  Frames(35);  // 0.5 s clip, then its exit-time transition
  EXPECT_EQ(a.CurrentStateName(), "Idle");
  Frames(5);
  EXPECT_EQ(a.CurrentStateName(), "Idle");  // the used trigger does not fire again

  // A trigger reset before the frame is never seen.
  a.SetTrigger("Jump");
  a.ResetTrigger("Jump");
  Frames(1);
  EXPECT_EQ(a.CurrentStateName(), "Idle");
}

TEST_F(AnimatorTest, AttackEventFiresOnceAtItsTimeAndTheClipReturnsToIdle) {
  Animator& a = MakeUnit("warrior");
  a.SetBool("Attack", true);
  a.gameObject().GetComponent<Receiver>()->onMessage = [&](const std::string&) { a.SetBool("Attack", false); };
  Frames(1);  // enters Attack this frame
  EXPECT_EQ(a.CurrentStateName(), "Attack");
  const double entered = Time::GameTime() - 1.0 / 60.0;
  Frames(60);
  ASSERT_EQ(Count("AttackFromAnimation"), 1);
  const Received& r = g_received.front();
  EXPECT_EQ(r.object, "warrior");
  EXPECT_GE(r.gameTime - entered, 0.4 - 1e-9);
  EXPECT_LT(r.gameTime - entered, 0.4 + 1.0 / 60.0);
  EXPECT_NEAR(r.normalizedTime, 0.4f / 0.6f, (1.0f / 60.0f) / 0.6f + 1e-6f);
  EXPECT_EQ(a.CurrentStateName(), "Idle");
}

TEST_F(AnimatorTest, LoopingEventsFireOncePerLoopAtTheirTimesOnTheirOwnObject) {
  Animator& miner = MakeUnit("miner");
  Animator& other = MakeUnit("other");
  // A receiver on a child of the animator's object is not the animator's object.
  Make("child", &miner.transform()).AddComponent<Receiver>();
  // A component of the same object that does not answer these names hears nothing.
  AttackOnly& forwarder = miner.gameObject().AddComponent<AttackOnly>();
  miner.SetBool("Chop", true);
  Frames(1);
  ASSERT_EQ(miner.CurrentStateName(), "Chop");
  const double entered = Time::GameTime() - 1.0 / 60.0;
  Frames(60 * 3 + 6);  // three loops and a bit
  std::vector<Received> hits, disarms;
  for (const auto& r : g_received) {
    EXPECT_EQ(r.object, "miner");
    (r.message == "HitResource" ? hits : disarms).push_back(r);
  }
  ASSERT_EQ(hits.size(), 3u);
  ASSERT_EQ(disarms.size(), 3u);
  for (int loop = 0; loop < 3; ++loop) {
    SCOPED_TRACE(loop);
    EXPECT_NEAR(hits[loop].gameTime - entered, loop + 0.5, 1.0 / 60.0 + 1e-9);
    EXPECT_GE(hits[loop].gameTime - entered, loop + 0.5 - 1e-9);
    EXPECT_NEAR(disarms[loop].gameTime - entered, loop + 0.9, 1.0 / 60.0 + 1e-9);
    EXPECT_GE(disarms[loop].gameTime - entered, loop + 0.9 - 1e-9);
  }
  EXPECT_EQ(other.CurrentStateName(), "Idle");
  EXPECT_EQ(forwarder.attacks, 0);
}

TEST_F(AnimatorTest, EventsAtTheStartAndEndOfALoopAndAfterALongFrame) {
  auto c = std::make_shared<AnimatorController>();
  c->name = "edges";
  c->states = {State("Loop", 0.5f, true, {{0.0f, "HitResource"}, {0.5f, "DisarmTool"}})};
  Animator& a = MakeUnit("edges", c);
  a.Advance(0.01);
  EXPECT_EQ(Count("HitResource"), 1);  // time 0 fires on entering the state
  EXPECT_EQ(Count("DisarmTool"), 0);
  a.Advance(0.49);  // exactly at the end of loop 0: its end event, and loop 1's start event
  EXPECT_EQ(Count("DisarmTool"), 1);
  EXPECT_EQ(Count("HitResource"), 2);
  a.Advance(1.0);  // two more loops in one step: each fires its events, in order
  EXPECT_EQ(Count("HitResource"), 4);
  EXPECT_EQ(Count("DisarmTool"), 3);
  ASSERT_GE(g_received.size(), 2u);
  EXPECT_EQ(g_received[g_received.size() - 1].message, "HitResource");
  EXPECT_EQ(g_received[g_received.size() - 2].message, "DisarmTool");
}

TEST_F(AnimatorTest, AnEventWithoutAReceiverIsLoggedOnce) {
  GameObject& g = Make("mute");
  Animator& a = g.AddComponent<Animator>();
  ASSERT_TRUE(a.SetController(UnitController()).Ok());
  a.SetBool("Chop", true);
  testsupport::LogCapture log;
  Frames(60 * 2);
  EXPECT_EQ(log.Count("\"HitResource\" has no receiver"), 1);
}

TEST_F(AnimatorTest, HandlersMayEndTheAnimatorInTheMiddleOfItsEvents) {
  auto c = std::make_shared<AnimatorController>();
  c->name = "burst";
  c->states = {State("Loop", 1.0f, true, {{0.1f, "HitResource"}, {0.2f, "DisarmTool"}})};
  struct Case {
    const char* name;
    std::function<void(Animator&)> reaction;
  };
  const Case cases[] = {
      {"destroy the object", [](Animator& a) { DestroyImmediate(a.gameObject()); }},
      {"disable the animator", [](Animator& a) { a.SetEnabled(false); }},
      {"jump to another state", [](Animator& a) { a.Play("Loop", 0.5f); }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Restart();
    g_received.clear();
    Animator& a = MakeUnit("unit", c);
    a.gameObject().GetComponent<Receiver>()->onMessage = [&](const std::string& m) {
      if (m == "HitResource") k.reaction(a);
    };
    a.Advance(0.3);  // both event times inside one step
    EXPECT_EQ(Count("HitResource"), 1);
    EXPECT_EQ(Count("DisarmTool"), 0);
    Frames(1);
  }
}

TEST_F(AnimatorTest, DisabledAnimatorStandsStillAndReEnablingStartsAfresh) {
  Animator& a = MakeUnit("character");
  a.SetBool("Falling", false);
  a.SetBool("Chop", true);
  Frames(20);
  a.SetEnabled(false);
  const float before = a.NormalizedTime();
  Frames(120);
  EXPECT_EQ(a.NormalizedTime(), before);
  EXPECT_EQ(Count("HitResource"), 0);
  a.SetEnabled(true);
  EXPECT_TRUE(a.GetBool("Falling"));  // the asset's default again
  EXPECT_FALSE(a.GetBool("Chop"));
  EXPECT_EQ(a.CurrentStateName(), "Idle");

  // The same through the object (the character is deactivated between games), unless kept.
  a.SetBool("Walk", true);
  Frames(1);
  a.SetKeepStateOnDisable(true);
  a.gameObject().SetActive(false);
  a.gameObject().SetActive(true);
  EXPECT_EQ(a.CurrentStateName(), "Walk");
  a.SetKeepStateOnDisable(false);
  a.gameObject().SetActive(false);
  a.gameObject().SetActive(true);
  EXPECT_EQ(a.CurrentStateName(), "Idle");
}

TEST_F(AnimatorTest, GameTimeAnimatorsStopAtTimeScaleZeroUnlessUnscaled) {
  Animator& game = MakeUnit("game");
  Animator& menu = MakeUnit("menu");
  menu.SetUpdateMode(Animator::UpdateMode::UnscaledTime);
  Time::SetTimeScale(0.0);
  Frames(30);
  EXPECT_EQ(game.NormalizedTime(), 0.0f);
  EXPECT_NEAR(menu.NormalizedTime(), 0.5f, 1e-6f);
}

TEST_F(AnimatorTest, ConditionsOnNumbers) {
  auto c = std::make_shared<AnimatorController>();
  c->name = "numbers";
  c->parameters = {{"Speed", AnimatorParameterType::Float, 0}, {"Combo", AnimatorParameterType::Int, 0}};
  c->states = {State("Idle", 1, true), State("Run", 1, true), State("Finisher", 1, true)};
  c->transitions = {{"Idle", "Run", {{"Speed", ConditionMode::Greater, 0.1f}}, false, 1, 0},
                    {"Run", "Idle", {{"Speed", ConditionMode::Less, 0.1f}}, false, 1, 0},
                    {"", "Finisher", {{"Combo", ConditionMode::Equals, 3}, {"Speed", ConditionMode::Less, 0.1f}}, false, 1, 0},
                    {"Finisher", "Idle", {{"Combo", ConditionMode::NotEqual, 3}}, false, 1, 0}};
  Animator& a = MakeUnit("unit", c);
  struct Step {
    float speed;
    int combo;
    const char* expected;
  };
  const Step steps[] = {{0.1f, 0, "Idle"}, {0.2f, 0, "Run"}, {0.2f, 3, "Run"}, {0.0f, 3, "Finisher"},
                        {0.5f, 3, "Finisher"}, {0.5f, 2, "Idle"}, {0.5f, 2, "Run"}};
  for (const auto& s : steps) {
    a.SetFloat("Speed", s.speed);
    a.SetInteger("Combo", s.combo);
    Frames(1);
    EXPECT_EQ(a.CurrentStateName(), s.expected) << "speed " << s.speed << " combo " << s.combo;
  }
}

// Of the transitions that could be taken, those from any state go first (never into the state
// the animator is in), then those from the current state, each group in its listed order; a new
// controller brings its own.
TEST_F(AnimatorTest, TransitionsAreTriedFromAnyStateFirstThenFromTheCurrentOneInTheirOrder) {
  auto c = std::make_shared<AnimatorController>();
  c->name = "order";
  c->parameters = {{"Go", AnimatorParameterType::Bool, 0}, {"Back", AnimatorParameterType::Bool, 0}};
  c->states = {State("A", 1, true), State("B", 1, true), State("C", 1, true)};
  c->transitions = {{"A", "B", {{"Go", ConditionMode::If}}, false, 1, 0},
                    {"", "C", {{"Go", ConditionMode::If}, {"Back", ConditionMode::IfNot}}, false, 1, 0},
                    {"", "A", {{"Back", ConditionMode::If}}, false, 1, 0},
                    {"C", "B", {{"Back", ConditionMode::If}}, false, 1, 0}};
  Animator& a = MakeUnit("unit", c);
  struct Step {
    bool go, back;
    const char* expected;
  };
  const Step steps[] = {
      {true, false, "C"},   // any state -> C before A -> B
      {true, false, "C"},   // never from any state into itself
      {false, true, "A"},   // any state -> A before C -> B
      {false, true, "A"},   // A -> A is not taken; nothing from A holds
      {true, true, "B"},    // any state -> C fails on Back; A -> B
      {false, false, "B"},  // nothing holds
      {false, true, "A"},
  };
  for (const auto& s : steps) {
    a.SetBool("Go", s.go);
    a.SetBool("Back", s.back);
    Frames(1);
    EXPECT_EQ(a.CurrentStateName(), s.expected) << "go " << s.go << " back " << s.back;
  }

  // Another controller: its own states, names and parameters, none of the old transitions.
  auto d = std::make_shared<AnimatorController>();
  d->name = "other";
  d->parameters = {{"Back", AnimatorParameterType::Bool, 0}, {"Jump", AnimatorParameterType::Bool, 0}};
  d->states = {State("Stand", 1, true), State("A", 1, true), State("Air", 1, true)};
  d->transitions = {{"Stand", "Air", {{"Jump", ConditionMode::If}}, false, 1, 0}};
  ASSERT_TRUE(a.SetController(d).Ok());
  a.SetBool("Back", true);
  Frames(1);
  EXPECT_EQ(a.CurrentStateName(), "Stand");
  a.SetBool("Jump", true);
  Frames(1);
  EXPECT_EQ(a.CurrentStateName(), "Air");

  // Two animators on one controller go their own ways.
  Animator& b = MakeUnit("second", c);
  Animator& e = MakeUnit("third", c);
  b.SetBool("Go", true);
  Frames(1);
  EXPECT_EQ(b.CurrentStateName(), "C");
  EXPECT_EQ(e.CurrentStateName(), "A");

  // A controller made after the others are gone (perhaps where one of them was) brings its own.
  engine::DestroyImmediate(b.gameObject());
  engine::DestroyImmediate(e.gameObject());
  engine::DestroyImmediate(a.gameObject());
  Frames(1);
  c.reset();
  d.reset();
  auto f = std::make_shared<AnimatorController>();
  f->name = "later";
  f->parameters = {{"Go", AnimatorParameterType::Bool, 0}};
  f->states = {State("A", 1, true), State("B", 1, true), State("C", 1, true)};
  f->transitions = {{"A", "B", {{"Go", ConditionMode::If}}, false, 1, 0}};
  Animator& g = MakeUnit("fourth", f);
  g.SetBool("Go", true);
  Frames(1);
  EXPECT_EQ(g.CurrentStateName(), "B");
}

TEST_F(AnimatorTest, LoopingExitTimeIsTakenOnceEveryLoop) {
  auto c = std::make_shared<AnimatorController>();
  c->name = "exit";
  c->parameters = {{"Stop", AnimatorParameterType::Bool, 0}};
  c->states = {State("Swing", 1, true), State("Rest", 1, true)};
  c->transitions = {{"Swing", "Rest", {{"Stop", ConditionMode::If}}, true, 0.75f, 0}};
  Animator& a = MakeUnit("unit", c);
  Frames(50);  // past 0.75 of the first loop with Stop clear
  a.SetBool("Stop", true);
  Frames(20);  // 70 frames: not yet at 1.75
  EXPECT_EQ(a.CurrentStateName(), "Swing");
  Frames(37);  // past 1.75
  EXPECT_EQ(a.CurrentStateName(), "Rest");
}

TEST_F(AnimatorTest, PoseMovesTheNamedPartsAndCrossFades) {
  GameObject& root = Make("unit");
  GameObject& body = Make("Body", &root.transform());
  GameObject& arm = Make("ArmR", &body.transform());
  arm.transform().SetLocalPosition({0.5f, 1.0f, 0.0f});
  arm.transform().SetLocalScale({2, 2, 2});

  auto c = std::make_shared<AnimatorController>();
  c->name = "pose";
  c->parameters = {{"Attack", AnimatorParameterType::Bool, 0}};
  AnimatorState idle = State("Idle", 1.0f, true);
  AnimatorState attack = State("Attack", 1.0f, false);
  PartCurves swing;
  swing.path = "Body/ArmR";
  swing.localEuler.keys = {{0.0f, {0, 0, 0}}, {1.0f, {-90, 0, 0}}};
  swing.localPosition.keys = {{0.0f, {0.5f, 1.0f, 0.0f}}, {1.0f, {0.5f, 1.0f, 1.0f}}};
  attack.clip.parts = {swing};
  c->states = {idle, attack};
  c->transitions = {{"Idle", "Attack", {{"Attack", ConditionMode::If}}, false, 1, 0},
                    {"Attack", "Idle", {{"Attack", ConditionMode::IfNot}}, false, 1, 0.5f}};
  Animator& a = root.AddComponent<Animator>();
  ASSERT_TRUE(a.SetController(c).Ok());

  a.SetBool("Attack", true);
  a.Advance(0.5);
  EXPECT_NEAR(arm.transform().LocalPosition().z, 0.5f, 1e-5f);
  EXPECT_NEAR(glm::angle(arm.transform().LocalRotation()) * 57.29578f, 45.0f, 1e-3f);
  EXPECT_EQ(arm.transform().LocalScale(), Vec3(2, 2, 2));  // not animated: left alone
  ASSERT_EQ(a.Pose().size(), 1u);
  EXPECT_EQ(a.Pose()[0].path, "Body/ArmR");
  EXPECT_TRUE(a.Pose()[0].hasRotation);
  EXPECT_FALSE(a.Pose()[0].hasScale);
  EXPECT_EQ(a.Pose()[0].localPosition, arm.transform().LocalPosition());

  // Half a second into a 0.5 s cross-fade back to Idle, the arm is halfway back to its rest pose.
  a.Advance(0.5);  // the clip holds its last key: z 1, -90 degrees
  a.SetBool("Attack", false);
  a.Advance(0.25);
  EXPECT_TRUE(a.IsInTransition());
  EXPECT_EQ(a.NextStateName(), "Idle");
  EXPECT_NEAR(arm.transform().LocalPosition().z, 0.5f, 1e-5f);
  EXPECT_NEAR(glm::angle(arm.transform().LocalRotation()) * 57.29578f, 45.0f, 1e-3f);
  a.Advance(0.25);
  EXPECT_FALSE(a.IsInTransition());
  EXPECT_EQ(a.CurrentStateName(), "Idle");
  EXPECT_EQ(arm.transform().LocalPosition(), Vec3(0.5f, 1.0f, 0.0f));
}

// A part the clip holds still is not written again (a write moves everything below it), yet
// a part someone else moved is put back where the clip holds it.
TEST_F(AnimatorTest, PartsHeldStillAreLeftAloneUntilSomethingElseMovesThem) {
  GameObject& root = Make("unit");
  GameObject& arm = Make("Arm", &root.transform());
  GameObject& leg = Make("Leg", &root.transform());
  GameObject& hand = Make("Hand", &arm.transform());
  leg.transform().SetLocalPosition({0, -1, 0});

  auto c = std::make_shared<AnimatorController>();
  c->name = "hold";
  AnimatorState idle = State("Idle", 1.0f, true);
  PartCurves still;  // held at one pose all along
  still.path = "Arm";
  still.localEuler.keys = {{0.0f, {0, 0, 40}}, {1.0f, {0, 0, 40}}};
  still.localPosition.keys = {{0.0f, {0.5f, 1.0f, 0.0f}}, {1.0f, {0.5f, 1.0f, 0.0f}}};
  PartCurves swing;
  swing.path = "Leg";
  swing.localEuler.keys = {{0.0f, {0, 0, 0}}, {1.0f, {-90, 0, 0}}};
  idle.clip.parts = {still, swing};
  c->states = {idle};
  Animator& a = root.AddComponent<Animator>();
  ASSERT_TRUE(a.SetController(c).Ok());

  a.Advance(0.1);
  const Vec3 heldPosition = arm.transform().LocalPosition();
  const Quat heldRotation = arm.transform().LocalRotation();
  EXPECT_EQ(heldPosition, Vec3(0.5f, 1.0f, 0.0f));
  EXPECT_NEAR(glm::angle(heldRotation) * 57.29578f, 40.0f, 1e-3f);
  const uint64_t handSeen = hand.transform().ChangeCount(), legSeen = leg.transform().ChangeCount();
  a.Advance(0.1);
  EXPECT_EQ(hand.transform().ChangeCount(), handSeen);  // not moved: not written
  EXPECT_GT(leg.transform().ChangeCount(), legSeen);    // moving: written
  EXPECT_NEAR(glm::angle(leg.transform().LocalRotation()) * 57.29578f, 18.0f, 1e-3f);

  // Turned and moved by someone else: the next step holds it where the clip does.
  arm.transform().SetLocalEulerAngles({0, 0, 0});
  arm.transform().SetLocalPosition({0, 0, 0});
  a.Advance(0.1);
  EXPECT_EQ(arm.transform().LocalPosition(), heldPosition);
  EXPECT_EQ(arm.transform().LocalRotation(), heldRotation);
}

TEST_F(AnimatorTest, ControllerChecksNameTheProblem) {
  struct Case {
    const char* name;
    std::function<void(AnimatorController&)> breakIt;
    const char* expected;
  };
  const Case cases[] = {
      {"unknown target", [](AnimatorController& c) { c.transitions[1].to = "Run"; }, "unknown target state"},
      {"unknown parameter", [](AnimatorController& c) { c.transitions[1].conditions[0].parameter = "Run"; },
       "unknown parameter \"Run\""},
      {"bool tested as a number", [](AnimatorController& c) { c.transitions[1].conditions[0].mode = ConditionMode::Greater; },
       "does not fit the type of \"Walk\""},
      {"transition that can never wait", [](AnimatorController& c) { c.transitions[4].hasExitTime = false; },
       "needs a condition or an exit time"},
      {"event outside its clip", [](AnimatorController& c) { c.states[2].clip.events[0].time = 0.7f; }, "outside the clip"},
      {"zero-length clip", [](AnimatorController& c) { c.states[0].clip.length = 0; }, "length must be above 0"},
      {"duplicate state", [](AnimatorController& c) { c.states[1].name = "Idle"; }, "two states are named \"Idle\""},
      {"unknown default", [](AnimatorController& c) { c.defaultState = "Sleep"; }, "default state \"Sleep\""},
  };
  EXPECT_TRUE(UnitController()->Validate().Ok());
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    auto c = UnitController();
    k.breakIt(*c);
    Status s = c->Validate();
    ASSERT_FALSE(s.Ok());
    EXPECT_NE(s.ErrorMessage().find(k.expected), std::string::npos) << s.ErrorMessage();
    GameObject& g = Make("unit");
    Animator& a = g.AddComponent<Animator>();
    testsupport::LogCapture log;
    EXPECT_FALSE(a.SetController(c).Ok());
    EXPECT_EQ(a.Controller(), nullptr);
    EXPECT_EQ(log.Count(k.expected), 1);
    Frames(1);  // an animator without a controller does nothing
  }
}
