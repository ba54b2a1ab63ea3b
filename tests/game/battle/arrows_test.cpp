// Archers and arrows: the arrow readied in the hand, its flight time, where it lands, what it
// hits, and how it turns along its path.

#include <gtest/gtest.h>

#include "battle_fixture.h"
#include "game/battle/archer.h"
#include "game/battle/arrow.h"

using namespace battletest;
using UnitsBehaviour::Units::Archer;
using UnitsBehaviour::Units::Unit;
using Weapons::Arrow;

namespace {

// Shoots arrows on a small battlefield and checks, frame by frame, how long they fly, where they
// land, whom they hurt and how they turn. The first three tests make an arrow themselves and
// launch it with SetTarget; the last two let a spawned archer ready its own and then watch it let
// go or die first. An arrow can vanish in the middle of a test, so each one is held through an
// engine handle, which tests false once its object is gone.
class ArrowTest : public BattleTest {
 protected:
  Arrow& MakeArrow(Vec3 at) {
    engine::GameObject& object = engine::Instantiate(content::ArrowPrefab(), at, engine::kQuatIdentity);
    // The template comes at a hundredfold size and no hand divides it here, so the scale is set to
    // one directly.
    object.transform().SetLocalScale(Vec3(1.0f));
    return *object.GetComponent<Arrow>();
  }
};

TEST_F(ArrowTest, AnArrowShotFromTwentyUnitsAwayFliesTwoSeconds) {
  enemy = &MakeTower(PlayerType::Enemy, {0.0f, 0.0f, 20.0f}, -1.0f);
  // A tower's own object stands 0.9 above the ground, so an arrow at that height is exactly 20
  // units away. At a _step of 0.1 seconds per unit the flight takes 20 * 0.1 = 2 seconds.
  engine::Handle<Arrow> arrow = &MakeArrow({0.0f, 0.9f, 0.0f});
  ASSERT_FLOAT_EQ(arrow->_step, 0.1f);
  ASSERT_FLOAT_EQ(glm::distance(arrow->transform().Position(), enemy->transform().Position()), 20.0f);
  const double start = Now();
  arrow->SetTarget(enemy, 5);
  double landed = -1.0;
  while (Now() < start + 3.0 && landed < 0.0) {
    Frames(1);
    if (enemy->CurrentHealth() != 60) landed = Now() - start;
  }
  EXPECT_NEAR(landed, 2.0, 1.5 / 60.0);
  EXPECT_EQ(enemy->CurrentHealth(), 55);
  Frames(1);
  EXPECT_FALSE(arrow) << "gone once it has landed";
}

TEST_F(ArrowTest, AnArrowLandsWhereItsTargetStoodAndStillHitsItThere) {
  MakeLane(30.0f);
  struct Case {
    const char* name;
    bool killInFlight;
  };
  for (const Case c : {Case{"target walked on", false}, Case{"target died in flight", true}}) {
    SCOPED_TRACE(c.name);
    Unit* target = enemy->SpawnUnit(UnitType::Warrior);
    Frames(1);
    const Vec3 stood = target->transform().Position();
    engine::Handle<Arrow> arrow = &MakeArrow(stood + Vec3(0.0f, 1.0f, -10.0f));
    // The launch has to come before the move and the kill, since the landing point is where the
    // target stands at this call.
    arrow->SetTarget(target, 3);
    const int health = target->CurrentHealth();
    // The target moves 3 units aside right after the launch.
    target->transform().SetPosition(stood + Vec3(3.0f, 0.0f, 0.0f));
    if (c.killInFlight) target->TakeDamage(1000);
    Vec3 last = arrow->transform().Position();
    while (arrow) {
      // Read before each frame, because the frame that ends the flight also takes the transform
      // away.
      last = arrow->transform().Position();
      Frames(1);
    }
    EXPECT_LT(glm::distance(last, stood), 0.15f) << "it flew to where the target stood at the launch";
    // The living target loses its 3 points although it now stands 3 units from the landing point;
    // the dead one stays at 0 and does not go below.
    EXPECT_EQ(target->CurrentHealth(), c.killInFlight ? 0 : health - 3);
    target->TakeDamage(1000);
  }
}

TEST_F(ArrowTest, TheHeadingFollowsThePathOnlyOnceItHasMovedATenth) {
  engine::Handle<Arrow> arrow = &MakeArrow({0.0f, 1.0f, 0.0f});
  arrow->_step = 10.0f;  // one unit in ten seconds: it creeps
  enemy = &MakeTower(PlayerType::Enemy, {0.0f, 0.1f, 1.0f}, -1.0f);
  arrow->SetTarget(enemy, 1);
  engine::Quat heading = arrow->transform().Rotation();
  Vec3 lastTurn = arrow->transform().Position();
  Vec3 previous = lastTurn;
  int turns = 0;
  while (arrow && Now() < 9.0) {
    Frames(1);
    const Vec3 now = arrow->transform().Position();
    const engine::Quat rotation = arrow->transform().Rotation();
    ASSERT_LT(glm::distance(now, previous), 0.1f) << "this test wants moves below a tenth per frame";
    previous = now;
    // A quaternion and its negative are the same rotation, so an absolute dot product near 1 means
    // the heading has not changed.
    if (std::abs(glm::dot(rotation, heading)) > 1.0f - 1e-7f) continue;
    ++turns;
    EXPECT_GT(glm::distance(now, lastTurn), 0.1f) << "turned after moving only that far";
    // The -90 degrees about x carry the model's -y onto +z, the axis LookRotation points along the
    // move.
    const engine::Quat expected = engine::LookRotation(now - lastTurn, engine::kVecUp) * engine::Euler(-90.0f, 0.0f, 0.0f);
    EXPECT_NEAR(std::abs(glm::dot(rotation, expected)), 1.0f, 1e-4f);
    // Its model lies along -y: that now points along the move.
    const Vec3 along = rotation * engine::kVecDown;
    EXPECT_GT(glm::dot(along, glm::normalize(now - lastTurn)), 0.999f);
    heading = rotation;
    // Moves on only at a turn, so the distance adds up over many frames; measured from frame to
    // frame it would never reach a tenth.
    lastTurn = now;
  }
  EXPECT_GT(turns, 5);
}

TEST_F(ArrowTest, AnArcherReadiesAnArrowInItsHandAndShootsItAtTheHitMoment) {
  MakeLane(12.0f);
  auto* archer = dynamic_cast<Archer*>(player->SpawnUnit(UnitType::Archer));
  ASSERT_NE(archer, nullptr);
  while (archer->ReadiedArrow() == nullptr && Now() < 5.0) Frames(1);
  engine::Handle<Arrow> arrow = archer->ReadiedArrow();
  ASSERT_TRUE(arrow) << "no attack cycle began";
  EXPECT_LT(Distance(*archer, *enemy), Record(UnitType::Archer)->AttackDistance);
  EXPECT_EQ(arrow->transform().Parent(), &archer->_arrowSpawnPoint->transform());
  EXPECT_NEAR(arrow->transform().LossyScale().x, 1.0f, 1e-4f) << "the template's hundredfold size, divided";
  EXPECT_NEAR(std::abs(glm::dot(arrow->transform().LocalRotation(), engine::kQuatIdentity)), 1.0f, 1e-6f);
  while (arrow && arrow->transform().Parent() != nullptr && Now() < 6.0) Frames(1);
  ASSERT_TRUE(arrow);
  EXPECT_EQ(arrow->transform().Parent(), nullptr) << "let go at the hit moment";
  EXPECT_EQ(arrow->Target(), static_cast<UnitsBehaviour::IDamageable*>(enemy));
  const int damage = arrow->Damage();
  EXPECT_EQ(damage, Record(UnitType::Archer)->GetDamageAmount(UnitType::Tower).Value());
  while (arrow) Frames(1);
  EXPECT_EQ(enemy->CurrentHealth(), 60 - damage);
}

TEST_F(ArrowTest, AnArcherKilledBeforeTheReleaseKeepsItsArrowInHand) {
  MakeLane(12.0f);
  engine::Handle<Unit> archer = player->SpawnUnit(UnitType::Archer);
  while (dynamic_cast<Archer*>(archer.Get())->ReadiedArrow() == nullptr && Now() < 5.0) Frames(1);
  engine::Handle<Arrow> arrow = dynamic_cast<Archer*>(archer.Get())->ReadiedArrow();
  ASSERT_TRUE(arrow);
  archer->TakeDamage(1000);
  RunFor(1.0);
  ASSERT_TRUE(arrow);
  EXPECT_NE(arrow->transform().Parent(), nullptr) << "still in the hand";
  // Full health, together with the parent still set, shows that the arrow was not let go.
  EXPECT_EQ(enemy->CurrentHealth(), 60);
  RunFor(4.2);
  EXPECT_FALSE(archer);
  EXPECT_FALSE(arrow) << "gone with the body";
}

}  // namespace
