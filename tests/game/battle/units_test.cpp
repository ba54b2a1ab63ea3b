// Unit behaviour: walking at the tower and attacking in cycles, re-targeting, taking damage,
// dying (hits, falls, water) and the reactions to a win or a loss.

#include <algorithm>

#include <gtest/gtest.h>

#include "battle_fixture.h"
#include "engine/motion/animator.h"
#include "engine/physics/rigidbody.h"
#include "game/battle/archer.h"
#include "game/battle/arrow.h"
#include "game/physics_layers.h"

using namespace battletest;
using UnitsBehaviour::IDamageable;
using UnitsBehaviour::Units::Unit;

namespace {

// Plays units out in a simulated scene, advancing by frames or physics steps and watching health,
// targets, animator flags and counts of named effects. A unit aims at the nearest opponent or the
// tower, walks until it is within reach, attacks, waits out its attack time and chooses again;
// several cases catch one exact moment of that cycle. Death comes by a hit, a fall, water or the
// level's end, and takes the unit off its lane. Waiting loops are bounded by simulated time, so a
// unit that never arrives fails the test and does not hang it.
class UnitTest : public BattleTest {
 protected:
  // Searches inactive objects too, because the bar stays hidden until the first hit the unit
  // survives.
  engine::HealthBar* Bar(Unit& unit) { return unit.GetComponentInChildren<engine::HealthBar>(true); }
  // Tests watch this flag go from false to true to find the start of an attack cycle.
  bool Attacking(Unit& unit) { return unit.GetComponent<engine::Animator>()->GetBool(Unit::Attacking); }
};

TEST_F(UnitTest, AUnitAloneOnItsLaneWalksAtTheTowerAndHitsItOncePerCycle) {
  MakeLane(12.0f);
  auto record = Record(UnitType::Warrior);
  const int towerDamage = record->GetDamageAmount(UnitType::Tower).Value();
  // A Handle tests false once its object is destroyed, so the loop below can notice a unit that
  // vanished; a raw pointer would dangle.
  engine::Handle<Unit> unit = player->SpawnUnit(UnitType::Warrior);
  ASSERT_TRUE(unit);
  EXPECT_EQ(unit->_enemy.Get(), static_cast<IDamageable*>(enemy));

  std::vector<double> hits;
  int health = enemy->CurrentHealth();
  float distanceAtFirstHit = 0.0f;
  // Health is compared after every single frame, so each hit is timed to the frame in which it
  // landed and two hits cannot merge unnoticed.
  while (Now() < 12.0 && hits.size() < 4) {
    Frames(1);
    ASSERT_TRUE(unit);
    if (enemy->CurrentHealth() != health) {
      EXPECT_EQ(health - enemy->CurrentHealth(), towerDamage) << "one hit at a time, the record's Tower entry";
      health = enemy->CurrentHealth();
      if (hits.empty()) distanceAtFirstHit = Distance(*unit, *enemy);
      hits.push_back(Now());
    }
  }
  ASSERT_EQ(hits.size(), 4u) << "the warrior never reached the tower";
  EXPECT_LT(distanceAtFirstHit, record->AttackDistance);
  // Covering 12 at a speed of 3.5 takes about 3.4 seconds. One second is taken off because the
  // unit stops at its reach, short of the tower's centre, so a hit before about 2.4 seconds means
  // it did not walk.
  EXPECT_GT(hits[0], 12.0 / 3.5 - 1.0) << "it walked there first";
  for (size_t i = 1; i < hits.size(); ++i) EXPECT_NEAR(hits[i] - hits[i - 1], record->AttackTime, 0.05);
}

TEST_F(UnitTest, EveryKindWalksAtItsSpeedAndComesToRestJustWithinItsReach) {
  // The enemy tower is a thin post here, so that nothing but the unit's own ground contact
  // stops a melee unit: a wide tower would hold it at its wall whatever it does.
  for (UnitType kind : {UnitType::Archer, UnitType::Warrior, UnitType::Spearman}) {
    SCOPED_TRACE(UnitsBehaviour::UnitTypeName(kind));
    // The loop below compares Now() with a fixed limit, so each kind needs a clock that starts
    // again with the new scene.
    TearDown();
    SetUp();
    MakeLane(16.0f);
    enemy->_tower->GetComponent<engine::BoxCollider>()->SetSize({0.1f, 3.0f, 0.1f});
    auto record = Record(kind);
    engine::Handle<Unit> unit = player->SpawnUnit(kind);
    ASSERT_TRUE(unit);
    auto* animator = unit->GetComponent<engine::Animator>();
    float peak = 0.0f;
    Vec3 last = unit->transform().Position();
    Vec3 stoppedAt(0.0f);
    bool walked = false, stopped = false;
    while (Now() < 10.0 && !stopped) {
      // Advancing by one physics step makes each displacement span exactly one FixedDeltaTime, so
      // dividing by it gives the speed of that step.
      PhysicsStep();
      ASSERT_TRUE(unit);
      const Vec3 now = unit->transform().Position();
      Vec3 step = now - last;
      // Height is left out, so settling onto the ground does not count as walking speed.
      step.y = 0.0f;
      peak = std::max(peak, glm::length(step) / static_cast<float>(engine::Time::FixedDeltaTime()));
      last = now;
      walked = walked || animator->GetBool(Unit::Walk);
      // An attack counts as the end of the walk only after a walk was seen, so a flag set at the
      // start could not pass for an arrival.
      if (walked && Attacking(*unit)) {
        stopped = true;
        stoppedAt = now;
      }
    }
    ASSERT_TRUE(stopped) << "it never reached the tower";
    EXPECT_LE(peak, record->Speed + 0.05f) << "the clamp holds it to Speed";
    // The feet brake each step before it moves (0.4 at most): it walks a little below Speed.
    EXPECT_GE(peak, record->Speed - 0.45f) << "and it walks at about that speed";
    RunFor(2.0);  // attack cycles: each re-walk ends in its first step
    ASSERT_TRUE(unit);
    // The resting distance must lie between 85 and 100 percent of the reach. With a reach of 2,
    // that is from 1.7 to 2, and the slide measured below may be at most 0.3.
    const float rest = Distance(*unit, *enemy);
    EXPECT_LT(rest, record->AttackDistance) << "it stays within reach";
    EXPECT_GT(rest, record->AttackDistance * 0.85f) << "and does not coast on far inside it";
    Vec3 slide = unit->transform().Position() - stoppedAt;
    slide.y = 0.0f;
    EXPECT_LT(glm::length(slide), record->AttackDistance * 0.15f)
        << "what it slides after the walk ends is a small part of its reach";
  }
}

TEST_F(UnitTest, AfterTheWaitTheUnitWalksAgainAfterATargetOutOfReachOrAtANearerOne) {
  struct Case {
    const char* name;
    bool moveTheTower;  // else an opponent appears nearer than the tower
  };
  for (const Case c : {Case{"the tower moved out of reach", true}, Case{"a nearer opponent", false}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    MakeLane(10.0f);
    const float attackTime = Record(UnitType::Warrior)->AttackTime;
    engine::Handle<Unit> unit = player->SpawnUnit(UnitType::Warrior);
    bool before = Attacking(*unit);
    // Waits for the flag to change from false to true. Testing for true alone could catch a cycle
    // already under way, and cycleStart would then be too late for the timing below.
    while (Now() < 8.0 && !(Attacking(*unit) && !before)) {
      before = Attacking(*unit);
      Frames(1);
    }
    ASSERT_TRUE(Attacking(*unit)) << "it never reached the tower";
    const double cycleStart = Now();
    const Vec3 from = unit->transform().Position();
    IDamageable* expected = enemy;
    if (c.moveTheTower) {
      // The shift comes just after the cycle began, so the unit must ignore it until its wait is
      // over.
      enemy->transform().Translate({0.0f, 0.0f, 3.0f});
    } else {
      Unit* newcomer = enemy->SpawnUnit(UnitType::Archer);
      ASSERT_NE(newcomer, nullptr);
      newcomer->transform().SetPosition(from + Vec3(1.0f, 0.0f, 0.0f));  // beside the warrior
      expected = newcomer;
      ASSERT_LT(Distance(*unit, *expected), Distance(*unit, *enemy));
    }
    auto* animator = unit->GetComponent<engine::Animator>();
    // Stops 0.05 seconds before the wait ends, which keeps the checks clear of the moment of
    // choice; the 0.1 seconds that follow carry the unit across it.
    while (Now() < cycleStart + attackTime - 0.05) {
      Frames(1);
      ASSERT_FALSE(animator->GetBool(Unit::Walk)) << "it waits out its cycle";
      ASSERT_EQ(unit->_enemy.Get(), static_cast<IDamageable*>(enemy));
    }
    RunFor(0.1);
    EXPECT_EQ(unit->_enemy.Get(), expected);
    if (c.moveTheTower) {
      EXPECT_TRUE(animator->GetBool(Unit::Walk)) << "it follows the tower";
      RunFor(1.5);
      // The tower moved 3 further off, so the unit has to walk roughly that far to regain its
      // reach. More than 2 is a real walk, not a slide.
      EXPECT_GT(unit->transform().Position().z, from.z + 2.0f);
      EXPECT_LT(Distance(*unit, *enemy), Record(UnitType::Warrior)->AttackDistance) << "and reaches it again";
    }
  }
}

TEST_F(UnitTest, ANearerOpponentBecomesTheTargetAtTheNextPhysicsStep) {
  MakeLane(12.0f);
  engine::Handle<Unit> walker = player->SpawnUnit(UnitType::Warrior);
  RunFor(0.3);
  ASSERT_EQ(walker->_enemy.Get(), static_cast<IDamageable*>(enemy));
  Unit* newcomer = enemy->SpawnUnit(UnitType::Spearman);
  // Checks the premise: the target should change only if the newcomer really is nearer than the
  // tower.
  ASSERT_LT(Distance(*walker, *newcomer), Distance(*walker, *enemy));
  EXPECT_EQ(walker->_enemy.Get(), static_cast<IDamageable*>(enemy)) << "nothing changes between steps";
  // A single physics step must be enough, since a walking unit looks for the nearest target in
  // each one.
  PhysicsStep();
  EXPECT_EQ(walker->_enemy.Get(), static_cast<IDamageable*>(newcomer));
}

TEST_F(UnitTest, ATargetKilledDuringTheWaitIsReplacedWhenTheWaitEnds) {
  MakeLane(12.0f);
  engine::Handle<Unit> mine = player->SpawnUnit(UnitType::Warrior);
  engine::Handle<Unit> theirs = enemy->SpawnUnit(UnitType::Warrior);
  // Wait for the start of an attack cycle on the opponent.
  bool before = Attacking(*mine);
  while (Now() < 8.0 && !(Attacking(*mine) && !before)) {
    before = Attacking(*mine);
    Frames(1);
  }
  ASSERT_TRUE(Attacking(*mine)) << "the two never met";
  ASSERT_EQ(mine->_enemy.Get(), static_cast<IDamageable*>(theirs.Get()));
  const double cycleStart = Now();
  // Far more than a warrior's health, so it dies in one hit right at the start of the other's
  // wait. Its body stays in the scene for 5 seconds, so it can still be compared as the target.
  theirs->TakeDamage(1000);
  const float attackTime = Record(UnitType::Warrior)->AttackTime;
  while (Now() < cycleStart + attackTime - 0.05) {
    Frames(1);
    ASSERT_EQ(mine->_enemy.Get(), static_cast<IDamageable*>(theirs.Get())) << "kept until the wait is over";
  }
  RunFor(0.1);
  // With the only opponent dead, the choice falls back to the tower.
  EXPECT_EQ(mine->_enemy.Get(), static_cast<IDamageable*>(enemy));
}

TEST_F(UnitTest, ASurvivedHitShowsTheBarAndAnEffectAndAKillingHitCollapsesTheUnit) {
  MakeLane(12.0f);
  engine::Handle<Unit> unit = player->SpawnUnit(UnitType::Spearman);
  const int full = Record(UnitType::Spearman)->Health;
  RunFor(0.2);
  engine::HealthBar* bar = Bar(*unit);
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->gameObject().ActiveSelf()) << "hidden until the first hit it survives";

  // A hit of 0 still counts as one survived: it shows the bar, full, and an effect, though no
  // health is lost.
  unit->TakeDamage(0);
  EXPECT_EQ(unit->CurrentHealth(), full);
  EXPECT_TRUE(bar->gameObject().ActiveSelf());
  EXPECT_FLOAT_EQ(bar->Fill(), 1.0f);
  EXPECT_EQ(CountNamed("Effect Hit"), 1);
  // Leaves exactly 1 health, so the bar must read 1 divided by the full amount.
  unit->TakeDamage(full - 1);
  EXPECT_EQ(CountNamed("Effect Hit"), 2) << "every surviving hit shows one";
  EXPECT_NEAR(bar->Fill(), 1.0f / static_cast<float>(full), 1e-5f);

  // With 1 left, a hit of 5 sets the bar to -4 divided by the full health: for a full health of 10
  // that would be -0.4. CurrentHealth is still reported as 0.
  unit->TakeDamage(5);
  EXPECT_LT(bar->Fill(), 0.0f) << "a real division: the killing hit goes below empty";
  EXPECT_FALSE(bar->gameObject().ActiveSelf());
  EXPECT_FALSE(unit->IsAlive());
  EXPECT_EQ(unit->CurrentHealth(), 0);
  EXPECT_TRUE(lane->UnitsOf(*player).empty()) << "it leaves its lane at once";
  EXPECT_EQ(CountNamed("Effect Hit"), 2) << "no effect for a killing hit";
  EXPECT_EQ(unit->RunningCoroutineCount(), 1u) << "only the water routine runs now";
  // A destroyed component goes at the end of the frame, so one more frame has to pass before the
  // unit's own body can be expected gone.
  Frames(1);
  EXPECT_EQ(unit->GetComponent<engine::Rigidbody>(), nullptr) << "its own body is gone";
  // The bodies still found belong to the parts of the unit. Not being kinematic, they are moved by
  // physics, and the layer sets them apart from living units.
  for (auto* part : unit->gameObject().GetComponentsInChildren<engine::Rigidbody>()) {
    EXPECT_FALSE(part->IsKinematic());
    EXPECT_EQ(part->gameObject().Layer(), Layers::kDeadUnit);
  }
  unit->TakeDamage(5);  // a late hit on the dead
  EXPECT_EQ(unit->CurrentHealth(), 0);

  // With the frame above, this stays just short of 5 seconds since death; the 0.3 that follows
  // passes it.
  RunFor(4.75);
  EXPECT_TRUE(unit) << "the body lies for 5 seconds";
  EXPECT_EQ(CountNamed("Effect Hit"), 2) << "and so do the hit effects";
  RunFor(0.3);
  EXPECT_FALSE(unit);
  EXPECT_EQ(CountNamed("Effect Hit"), 0) << "each goes 5 seconds after it appeared";
}

TEST_F(UnitTest, AUnitBelowMinusTenDiesAndGoesInTheSameFrame) {
  MakeLane(12.0f);
  engine::Handle<Unit> unit = player->SpawnUnit(UnitType::Archer);
  Frames(2);
  // Half a unit below the limit. The next frame must both kill the unit and remove it, without the
  // 5 seconds that a body otherwise lies.
  unit->transform().SetPosition({0.0f, -10.5f, 3.0f});
  Frames(1);
  EXPECT_FALSE(unit);
  EXPECT_TRUE(lane->UnitsOf(*player).empty());
}

TEST_F(UnitTest, ALivingUnitThatTouchesWaterDrownsAndItsBodySplashesOnce) {
  MakeLane(12.0f);
  MakeWater({30.0f, 2.0f, 0.0f}, 8.0f);
  engine::Handle<Unit> unit = player->SpawnUnit(UnitType::Warrior);
  Frames(1);
  // This is 0.6 above the water's surface at y 2, and well to the side of the lane, so the unit
  // drops in by itself.
  unit->transform().SetPosition({30.0f, 2.6f, 0.0f});
  double diedAt = -1.0;
  // The loop goes on after the death, so a second splash by the sinking body would still be
  // counted. It ends early only if the unit is destroyed, since an empty handle cannot be read.
  while (Now() < 4.0) {
    Frames(1);
    if (!unit) break;
    // Keeps the first frame in which the unit was dead; -1 means it has not happened yet.
    if (diedAt < 0.0 && !unit->IsAlive()) diedAt = Now();
  }
  ASSERT_GE(diedAt, 0.0) << "the unit never touched the water";
  EXPECT_LT(diedAt, 1.5);
  EXPECT_TRUE(lane->UnitsOf(*player).empty());
  EXPECT_EQ(CountNamed("Effect Splash"), 1);
  const engine::GameObject* splash = nullptr;
  for (auto* root : GetScene().Roots())
    if (root->Name() == "Effect Splash") splash = root;
  ASSERT_NE(splash, nullptr);
  EXPECT_NEAR(splash->transform().Position().y, 2.0f, 1e-3f) << "on the water's surface";
  const Vec3 euler = splash->transform().EulerAngles();
  // Only x is compared. With x at 90 degrees, y and z turn about the same axis, so how a rotation
  // is split between them is not fixed.
  EXPECT_NEAR(euler.x, 90.0f, 1e-2f);
}

TEST_F(UnitTest, ABodyLooksForWaterOnlyWhereSomeWaterLiesWithinReachBelowIt) {
  // A water box from y 1 to 2 over x and z -4..4 around (30, 0); a ray 1 long down from each point.
  engine::GameObject& water = MakeWater({30.0f, 2.0f, 0.0f}, 8.0f);
  Frames(1);
  struct Case {
    const char* name;
    Vec3 from;
    bool may;
  };
  // From y 3.0 a ray of length 1 just touches the surface at 2, while from 3.5 it ends at 2.5.
  // Sideways, 33.5 is inside the edge at 34 and 40 is not. A start inside the box counts, one
  // below it does not.
  const Case cases[] = {
      {"just above the surface", {30.0f, 2.6f, 0.0f}, true},
      {"a unit above the surface", {33.5f, 3.0f, 3.5f}, true},
      {"inside the water", {30.0f, 1.5f, 0.0f}, true},
      {"out of reach above", {30.0f, 3.5f, 0.0f}, false},
      {"beside it", {40.0f, 2.5f, 0.0f}, false},
      {"under it", {30.0f, 0.5f, 0.0f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Water::MayLieBelow(c.from, 1.0f), c.may);
  }
  // The box now covers x 56 to 64, so the old place at 30 must be dry and 68 still lies beyond the
  // edge.
  water.transform().SetPosition({60.0f, 2.0f, 0.0f});  // a level moved into place after it was built
  EXPECT_FALSE(Water::MayLieBelow({30.0f, 2.6f, 0.0f}, 1.0f));
  EXPECT_TRUE(Water::MayLieBelow({60.0f, 2.6f, 0.0f}, 1.0f)) << "where the water went";
  EXPECT_FALSE(Water::MayLieBelow({68.0f, 2.6f, 0.0f}, 1.0f));
  // A width of 20 reaches 10 to each side of 60, so the box now covers x 50 to 70 and takes in 68.
  water.GetComponent<engine::BoxCollider>()->SetSize({20.0f, 1.0f, 20.0f});
  EXPECT_TRUE(Water::MayLieBelow({68.0f, 2.6f, 0.0f}, 1.0f)) << "as far as it grew";
  water.GetComponent<engine::BoxCollider>()->SetEnabled(false);
  EXPECT_FALSE(Water::MayLieBelow({60.0f, 2.6f, 0.0f}, 1.0f)) << "a switched-off collider is hit by no ray";

  // A collider added to the water's object later counts at once; one destroyed stops counting,
  // also before its memory goes at the end of the frame, and after.
  auto& added = water.AddComponent<engine::BoxCollider>();
  added.SetSize({2.0f, 1.0f, 2.0f});
  // Relative to the object at x 60 this puts the box at x 39 to 41, with its top at the same
  // surface height of 2.
  added.SetCenter({-20.0f, -0.5f, 0.0f});
  EXPECT_TRUE(Water::MayLieBelow({40.0f, 2.6f, 0.0f}, 1.0f)) << "the added collider, 20 to the -x side";
  EXPECT_FALSE(Water::MayLieBelow({60.0f, 2.6f, 0.0f}, 1.0f)) << "the first one is still switched off";
  engine::DestroyImmediate(added);
  EXPECT_FALSE(Water::MayLieBelow({40.0f, 2.6f, 0.0f}, 1.0f)) << "destroyed, still in the object's list";
  Frames(1);
  EXPECT_FALSE(Water::MayLieBelow({40.0f, 2.6f, 0.0f}, 1.0f)) << "destroyed and gone";
  // The added collider is gone by now, so this finds the original one, still with the width set
  // above.
  water.GetComponent<engine::BoxCollider>()->SetEnabled(true);
  EXPECT_TRUE(Water::MayLieBelow({60.0f, 2.6f, 0.0f}, 1.0f)) << "switched on again";
}

TEST_F(UnitTest, ABodyFallingOntoWaterMovedIntoPlaceSplashes) {
  MakeLane(12.0f);
  engine::GameObject& water = MakeWater({0.0f, 2.0f, 60.0f}, 8.0f);
  engine::Handle<Unit> unit = player->SpawnUnit(UnitType::Warrior);
  Frames(1);
  // The water was built at z 60 and is moved under the unit only now. A lookup that kept the place
  // where it was built would find nothing here, and there would be no splash.
  water.transform().SetPosition({30.0f, 2.0f, 0.0f});
  unit->transform().SetPosition({30.0f, 2.6f, 0.0f});
  RunFor(2.0);
  EXPECT_EQ(CountNamed("Effect Splash"), 1);
}

TEST_F(UnitTest, AShovedUnitStillSlidesOffALedgeAndDrownsWhileOneThatStaysStands) {
  // A ledge 1 above water, ending at x = 31. An idle winner on it, shoved toward the edge: its
  // feet brake the slide, but not to a stop before the edge when the shove is hard enough.
  struct Case {
    const char* name;
    float shove;
    bool drowns;
  };
  for (const Case c : {Case{"a hard shove", 5.0f, true}, Case{"a light one", 1.5f, false}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    MakeLane(12.0f);
    engine::GameObject& ledge = Make("Ledge");
    ledge.SetLayer(11);
    ledge.transform().SetPosition({30.0f, 2.0f, 0.0f});
    auto& box = ledge.AddComponent<engine::BoxCollider>();
    box.SetSize({2.0f, 1.0f, 2.0f});
    // Lowering the box by half its height puts its top at the object's own y of 2. In x it runs
    // from 29 to 31.
    box.SetCenter({0.0f, -0.5f, 0.0f});
    // Covers x 29 to 37 with its surface at y 1, so the water lies under the ledge as well as
    // beyond its edge.
    MakeWater({33.0f, 1.0f, 0.0f}, 8.0f);
    engine::Handle<Unit> unit = player->SpawnUnit(UnitType::Warrior);
    Frames(1);
    // Leaves 0.4 between the unit's centre and the edge at 31.
    unit->transform().SetPosition({30.6f, 2.0f, 0.0f});
    // A win leaves the player's units alive with their routines stopped, so the shove below is all
    // that drives this one sideways.
    hub->StartLevel();
    hub->Win();  // it stands idle
    RunFor(0.5);
    ASSERT_TRUE(unit->IsAlive());
    ASSERT_NEAR(unit->transform().Position().y, 2.0f, 0.05f) << "standing on the ledge";
    // VelocityChange ignores mass, so the shove is simply a speed. If the feet take off at most
    // 0.4 in each step, a shove of 1.5 is gone after about four steps, but one of 5 lasts for
    // about thirteen and carries the unit over the edge.
    unit->GetComponent<engine::Rigidbody>()->AddForce({c.shove, 0.0f, 0.0f}, engine::ForceMode::VelocityChange);
    RunFor(2.0);
    ASSERT_TRUE(unit);
    EXPECT_EQ(!unit->IsAlive(), c.drowns);
    if (!c.drowns) {
      EXPECT_LT(unit->transform().Position().x, 31.0f) << "still on the ledge";
    }
  }
}

TEST_F(UnitTest, AWinStopsThePlayersUnitsAndCollapsesTheEnemysAndALossCollapsesEveryone) {
  struct Case {
    const char* name;
    bool win;
    bool playerSurvives;
  };
  for (const Case c : {Case{"win", true, true}, Case{"loss", false, false}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    MakeLane(14.0f);
    engine::Handle<Unit> mine = player->SpawnUnit(UnitType::Warrior);
    engine::Handle<Unit> theirs = enemy->SpawnUnit(UnitType::Archer);
    RunFor(0.5);
    hub->StartLevel();
    if (c.win) {
      hub->Win();
    } else {
      hub->Lose();
    }
    // Checked with no frame in between, so the hub must have reached the units before Win or Lose
    // returned.
    EXPECT_FALSE(theirs->IsAlive());
    EXPECT_EQ(mine->IsAlive(), c.playerSurvives);
    if (c.playerSurvives) {
      EXPECT_EQ(mine->RunningCoroutineCount(), 0u) << "it stands where it is";
      const Vec3 at = mine->transform().Position();
      RunFor(2.0);
      // Half a unit of drift is allowed, because a unit stopped in mid-walk may still slide a
      // little.
      EXPECT_LT(glm::distance(mine->transform().Position(), at), 0.5f);
      EXPECT_FALSE(mine->GetComponent<engine::Animator>()->GetBool(Unit::Walk));
      EXPECT_TRUE(mine->IsAlive());
    }
  }
}

TEST_F(UnitTest, AHitForAKindTheDamageTableLacksDealsNothing) {
  MakeLane(12.0f);
  // Units of one kind share a record through the catalogue. The entry is erased from a copy, since
  // erasing it from the original would change every other unit that uses it.
  auto partial = std::make_shared<UnitsBehaviour::UnitInfo>(*Record(UnitType::Warrior));
  partial->_damage.erase(UnitType::Tower);
  auto partialArcher = std::make_shared<UnitsBehaviour::UnitInfo>(*Record(UnitType::Archer));
  partialArcher->_damage.erase(UnitType::Tower);

  Unit* warrior = player->SpawnUnit(UnitType::Warrior);
  // The cast gives null if the spawned unit is no Archer, and the assertion below covers both that
  // and a failed spawn.
  auto* archer = dynamic_cast<UnitsBehaviour::Units::Archer*>(player->SpawnUnit(UnitType::Archer));
  ASSERT_TRUE(warrior != nullptr && archer != nullptr);
  // The units are spawned with the normal record and get the partial one only now, so just the
  // damage lookup differs.
  warrior->_unitInfo = partial;
  archer->_unitInfo = partialArcher;
  testsupport::LogCapture log;
  // Called directly, so the warrior need not walk there first. The lookup fails, the reason is
  // logged, and the tower keeps its 60.
  warrior->Attack(enemy);
  EXPECT_EQ(enemy->CurrentHealth(), 60);
  EXPECT_EQ(log.Count("no entry for Tower"), 1);

  // The archer's readied arrow is let go of, but never shot.
  while (archer->ReadiedArrow() == nullptr && Now() < 3.0) Frames(1);
  engine::Handle<Weapons::Arrow> arrow = archer->ReadiedArrow();
  ASSERT_TRUE(arrow);
  archer->Attack(enemy);
  EXPECT_EQ(log.Count("no entry for Tower"), 2);
  // Without a parent the arrow no longer moves with the archer. That it then stays in place for a
  // whole second shows that it was given no flight.
  EXPECT_EQ(arrow->transform().Parent(), nullptr);
  const Vec3 at = arrow->transform().Position();
  RunFor(1.0);
  ASSERT_TRUE(arrow);
  EXPECT_LT(glm::distance(arrow->transform().Position(), at), 1e-4f);
  EXPECT_EQ(enemy->CurrentHealth(), 60);
}

}  // namespace
