// Lanes and spawning: the nearest-enemy rule (ties, other lanes, the tower fallback), removal,
// and where and from which template the spawner creates units.

#include <gtest/gtest.h>

#include "battle_fixture.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

using namespace battletest;
using BattleBehaviour::Bridge;
using UnitsBehaviour::IDamageable;
using UnitsBehaviour::Units::Unit;

namespace {

class LaneTest : public BattleTest {
 protected:
  /// A unit of `type` spawned at `tower` and moved to `at` (no frame runs).
  Unit& SpawnAt(BattleBehaviour::ShopTower& tower, Vec3 at, UnitType type = UnitType::Warrior) {
    Unit* unit = tower.SpawnUnit(type);
    EXPECT_NE(unit, nullptr);
    unit->transform().SetPosition(at);
    return *unit;
  }
};

TEST_F(LaneTest, ALaneWithoutOpponentsAnswersWithTheOpponentTower) {
  MakeLane();
  Unit& mine = SpawnAt(*player, {0, 0, 2});
  Unit& theirs = SpawnAt(*enemy, {0, 0, 9});
  // Each side's only opponent is the other: remove them and the towers are the answer.
  EXPECT_EQ(lane->GetNearestEnemy(mine, PlayerType::Player), static_cast<IDamageable*>(&theirs));
  lane->Remove(theirs);
  lane->Remove(mine);
  EXPECT_EQ(lane->GetNearestEnemy(mine, PlayerType::Player), static_cast<IDamageable*>(enemy));
  EXPECT_EQ(lane->GetNearestEnemy(theirs, PlayerType::Enemy), static_cast<IDamageable*>(player));
}

TEST_F(LaneTest, TheNearestLivingOpponentWinsAndEqualDistancesGoToTheEarlierOne) {
  MakeLane();
  Unit& mine = SpawnAt(*player, {0, 0, 4});
  Unit& first = SpawnAt(*enemy, {2, 0, 4});
  Unit& second = SpawnAt(*enemy, {-2, 0, 4});  // exactly as far
  Unit& far = SpawnAt(*enemy, {0, 0, 9});
  EXPECT_EQ(lane->GetNearestEnemy(mine, PlayerType::Player), static_cast<IDamageable*>(&first));
  // A dead opponent no longer counts, even before it leaves the list.
  lane->Remove(first);
  EXPECT_EQ(lane->GetNearestEnemy(mine, PlayerType::Player), static_cast<IDamageable*>(&second));
  second.TakeDamage(1000);
  EXPECT_EQ(lane->GetNearestEnemy(mine, PlayerType::Player), static_cast<IDamageable*>(&far));
  EXPECT_EQ(lane->UnitsOf(*enemy), (std::vector<Unit*>{&far})) << "the killed one left at once";
  // A dead opponent that is still listed (put back on the lane here) is passed over.
  lane->AddUnit(second, *enemy);
  ASSERT_EQ(lane->UnitsOf(*enemy).size(), 2u);
  EXPECT_EQ(lane->GetNearestEnemy(mine, PlayerType::Player), static_cast<IDamageable*>(&far));
}

// Asked again and again (every walking unit asks at every step), the answer follows the units
// as they move, and one gone without leaving the list is passed over.
TEST_F(LaneTest, EveryAskSeesTheOpponentsAsTheyStandNow) {
  MakeLane();
  Unit& mine = SpawnAt(*player, {0, 0, 4});
  Unit& near = SpawnAt(*enemy, {2, 0, 4});
  Unit& far = SpawnAt(*enemy, {0, 0, 9});
  EXPECT_EQ(lane->GetNearestEnemy(mine, PlayerType::Player), static_cast<IDamageable*>(&near));
  near.transform().SetPosition({0, 0, 20});
  EXPECT_EQ(lane->GetNearestEnemy(mine, PlayerType::Player), static_cast<IDamageable*>(&far)) << "it walked away";
  mine.transform().SetPosition({0, 0, 18});
  EXPECT_EQ(lane->GetNearestEnemy(mine, PlayerType::Player), static_cast<IDamageable*>(&near)) << "the asker walked";
  engine::DestroyImmediate(near.gameObject());
  EXPECT_EQ(lane->GetNearestEnemy(mine, PlayerType::Player), static_cast<IDamageable*>(&far))
      << "gone, though still listed";
  engine::DestroyImmediate(far.gameObject());
  EXPECT_EQ(lane->GetNearestEnemy(mine, PlayerType::Player), static_cast<IDamageable*>(enemy));
}

// Between two asks, objects that are no units come and move (arrows, effects), and units move
// in every way there is: under a parent that moves, and after physics stopped following them.
// Each ask still sees where the units stand.
TEST_F(LaneTest, AnAskSeesUnitsMovedThroughTheirParentsOrNoLongerFollowedByPhysics) {
  MakeLane();
  Unit& mine = SpawnAt(*player, {0, 0, 4});
  Unit& near = SpawnAt(*enemy, {2, 0, 4});
  Unit& far = SpawnAt(*enemy, {0, 0, 9});
  ASSERT_NE(near.transform().Listener(), nullptr) << "a unit's body is followed by physics";
  EXPECT_EQ(lane->GetNearestEnemy(mine, PlayerType::Player), static_cast<IDamageable*>(&near));
  engine::GameObject& arrow = Make("Arrow");
  arrow.transform().SetPosition({0, 0, 5});
  EXPECT_EQ(lane->GetNearestEnemy(mine, PlayerType::Player), static_cast<IDamageable*>(&near)) << "no unit moved";

  // Carried away by a parent that moves.
  engine::GameObject& carrier = Make("Carrier");
  near.transform().SetParent(&carrier.transform(), true);
  EXPECT_EQ(lane->GetNearestEnemy(mine, PlayerType::Player), static_cast<IDamageable*>(&near));
  carrier.transform().SetPosition({0, 0, 30});
  EXPECT_EQ(lane->GetNearestEnemy(mine, PlayerType::Player), static_cast<IDamageable*>(&far)) << "carried away";
  carrier.transform().SetPosition({0, 0, 0});
  EXPECT_EQ(lane->GetNearestEnemy(mine, PlayerType::Player), static_cast<IDamageable*>(&near)) << "carried back";

  // No part of it followed by physics any more: its moves still count.
  for (engine::Rigidbody* b : near.gameObject().GetComponentsInChildren<engine::Rigidbody>(true))
    engine::DestroyImmediate(*b);
  for (engine::Collider* c : near.gameObject().GetComponentsInChildren<engine::Collider>(true))
    engine::DestroyImmediate(*c);
  Frames(1);
  EXPECT_EQ(near.transform().Listener(), nullptr);
  for (engine::Transform* part : near.transform().Children()) EXPECT_EQ(part->Listener(), nullptr);
  near.transform().SetPosition({2, 0, 4});
  EXPECT_EQ(lane->GetNearestEnemy(mine, PlayerType::Player), static_cast<IDamageable*>(&near));
  near.transform().SetPosition({0, 0, 25});
  EXPECT_EQ(lane->GetNearestEnemy(mine, PlayerType::Player), static_cast<IDamageable*>(&far)) << "walked away unfollowed";
  near.transform().SetPosition({1, 0, 4});
  EXPECT_EQ(lane->GetNearestEnemy(mine, PlayerType::Player), static_cast<IDamageable*>(&near)) << "and back";
}

TEST_F(LaneTest, ManyOpponentsAtOneDistanceAreTakenInTheOrderTheyJoined) {
  // Thirty opponents exactly 5 from the unit (whole-numbered offsets): enough for a sort that
  // does not keep the order of equals to mix them up.
  MakeLane();
  const Vec3 at{0.0f, 4.0f, 4.0f};
  Unit& mine = SpawnAt(*player, at);
  std::vector<Vec3> offsets;
  const float triples[][3] = {{0, 3, 4}, {0, 4, 3}, {3, 0, 4}, {4, 0, 3}, {3, 4, 0}, {4, 3, 0}};
  for (const auto& t : triples)
    for (float sa : {1.0f, -1.0f})
      for (float sb : {1.0f, -1.0f}) {
        Vec3 o(t[0], t[1], t[2]);
        // Sign the two non-zero entries.
        bool first = true;
        for (int i = 0; i < 3; ++i)
          if (o[i] != 0.0f) {
            o[i] *= first ? sa : sb;
            first = false;
          }
        offsets.push_back(o);
      }
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {1.0f, -1.0f}) {
      Vec3 o(0.0f);
      o[axis] = 5.0f * sign;
      offsets.push_back(o);
    }
  ASSERT_EQ(offsets.size(), 30u);
  std::vector<Unit*> joined;
  for (Vec3 o : offsets) joined.push_back(&SpawnAt(*enemy, at + o));
  for (size_t i = 0; i < joined.size(); ++i) {
    ASSERT_FLOAT_EQ(glm::distance(joined[i]->transform().Position(), at), 5.0f);
    ASSERT_EQ(lane->GetNearestEnemy(mine, PlayerType::Player), static_cast<IDamageable*>(joined[i])) << "tie " << i;
    lane->Remove(*joined[i]);
  }
}

TEST_F(LaneTest, UnitsOnAnotherLaneAreNeverCandidates) {
  MakeLane(12.0f, 0.0f);
  auto firstLane = lane;
  BattleBehaviour::ShopTower* firstEnemy = enemy;
  MakeLane(12.0f, 6.0f);
  Unit& mine = SpawnAt(*firstLane->Tower(PlayerType::Player), {0, 0, 4});
  Unit& nextDoor = SpawnAt(*enemy, {0.5f, 0, 4.5f});  // on the second lane, right beside it
  Unit& own = SpawnAt(*firstEnemy, {0, 0, 8});
  EXPECT_EQ(nextDoor.Lane(), lane.get());
  EXPECT_EQ(firstLane->GetNearestEnemy(mine, PlayerType::Player), static_cast<IDamageable*>(&own));
}

TEST_F(LaneTest, WhenEveryOpponentIsGoneTheTowerIsTheAnswerEvenAtZeroHealth) {
  MakeLane();
  Unit& mine = SpawnAt(*player, {0, 0, 4});
  Unit& theirs = SpawnAt(*enemy, {0, 0, 6});
  theirs.TakeDamage(1000);
  enemy->TakeDamage(1000);
  ASSERT_FALSE(enemy->IsAlive());
  EXPECT_EQ(lane->GetNearestEnemy(mine, PlayerType::Player), static_cast<IDamageable*>(enemy));
}

TEST_F(LaneTest, RemovingAUnitThatIsNotListedChangesNothing) {
  MakeLane();
  Unit& a = SpawnAt(*player, {0, 0, 1});
  Unit& b = SpawnAt(*player, {0, 0, 2});
  lane->Remove(a);
  lane->Remove(a);
  Unit& c = SpawnAt(*enemy, {0, 0, 9});
  lane->Remove(c);
  lane->Remove(c);
  EXPECT_EQ(lane->UnitsOf(*player), (std::vector<Unit*>{&b}));
  EXPECT_TRUE(lane->UnitsOf(*enemy).empty());
}

TEST_F(LaneTest, SpawningUsesTheTemplateOfTheTowersSideAtItsSpawnPoint) {
  MakeLane();
  struct Case {
    BattleBehaviour::ShopTower* tower;
    PlayerType side;
    const char* name;
  };
  for (const Case c : {Case{enemy, PlayerType::Enemy, "Spearman Enemy"}, Case{player, PlayerType::Player, "Spearman Player"}}) {
    SCOPED_TRACE(c.name);
    Unit* unit = spawner->Spawn(*Record(UnitType::Spearman), *c.tower);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->gameObject().Name(), c.name);
    EXPECT_EQ(unit->PlayerType, c.side);
    EXPECT_EQ(unit->UnitType(), UnitType::Spearman);
    EXPECT_EQ(unit->transform().Parent(), &spawner->transform());
    const Vec3 at = unit->transform().Position();
    const Vec3 spawn = c.tower->SpawnPoint->transform().Position();
    EXPECT_NEAR(glm::distance(at, spawn), 0.0f, 1e-4f);
    EXPECT_NEAR(std::abs(glm::dot(unit->transform().Rotation(), engine::kQuatIdentity)), 1.0f, 1e-5f);
    EXPECT_EQ(lane->UnitsOf(*c.tower), (std::vector<Unit*>{unit}));
    EXPECT_EQ(unit->Lane(), lane.get());
    // Already started: its first target is the other side's tower.
    EXPECT_EQ(unit->_enemy.Get(), static_cast<IDamageable*>(c.tower == enemy ? player : enemy));
    unit->TakeDamage(1000);
  }
}

TEST_F(LaneTest, AfterGameEndTheLanesAreGoneButUnitsKeepTheirs) {
  MakeLane();
  Unit& mine = SpawnAt(*player, {0, 0, 3});
  hub->StartLevel();
  hub->Restart();  // raises OnGameEnd
  EXPECT_TRUE(spawner->Lanes().empty());
  const size_t objects = GetScene().ObjectCount();
  EXPECT_EQ(player->SpawnUnit(UnitType::Warrior), nullptr) << "a purchase completing after game end starts nothing";
  EXPECT_EQ(GetScene().ObjectCount(), objects) << "and creates nothing";
  // The old lane object lives on with the units that hold it; a death still leaves it.
  ASSERT_EQ(mine.Lane(), lane.get());
  mine.TakeDamage(1000);
  EXPECT_TRUE(lane->UnitsOf(*player).empty());
}

}  // namespace
