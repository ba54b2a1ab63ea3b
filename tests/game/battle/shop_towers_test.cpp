// Shop towers: damage, the one decision per level, the arrival shake, charging the backpack,
// spawning without payment, and the health bar that faces the camera.

#include <gtest/gtest.h>

#include "battle_fixture.h"
#include "engine/motion/tween.h"
#include "engine/view/camera.h"
#include "game/battle/unit_progress_bar.h"
#include "game/player/back_pack.h"

using namespace battletest;
using ResourceBehaviour::ResourceType;
using UnitsBehaviour::Player::BackPack;

namespace {

// Drives shop towers through a scene rebuilt for every pass and reads the results from health, the
// health bar, the outcome counters, the backpack and the log. A case builds its towers, runs one
// frame before touching them, and starts the level where a win or a loss should be possible. Cases
// that loop over both sides call TearDown and SetUp themselves, so counters and towers from one
// pass cannot reach the next.
class TowerTest : public BattleTest {
 protected:
  // The true argument makes the search include inactive objects, which the checks on a hidden bar
  // depend on. The result is dereferenced unchecked, so a tower under test must have a bar.
  engine::HealthBar& Bar(BattleBehaviour::ShopTower& tower) { return *tower.GetComponentInChildren<engine::HealthBar>(true); }
  BackPack& MakeBackPack() { return Make("BackPack").AddComponent<BackPack>(); }
};

TEST_F(TowerTest, TheFirstTowerToFallDecidesTheLevelBySide) {
  struct Case {
    const char* name;
    PlayerType side;
    int wins, losses;
  };
  for (const Case c : {Case{"enemy tower", PlayerType::Enemy, 1, 0}, Case{"player tower", PlayerType::Player, 0, 1}}) {
    SCOPED_TRACE(c.name);
    // gtest calls these once per test, not once per pass of a loop. The framework's own TearDown
    // still follows the last pass.
    TearDown();
    SetUp();
    auto& tower = MakeTower(c.side, {0, 0, 0}, 1.0f);
    Frames(1);
    hub->StartLevel();
    // The tower starts with 60 health, so 57 leaves 3 and a fill of 3/60 = 0.05. The 5 that
    // follows is more than what is left, and health must stop at 0, not at -2.
    tower.TakeDamage(57);
    EXPECT_TRUE(Bar(tower).gameObject().ActiveSelf());
    EXPECT_NEAR(Bar(tower).Fill(), 3.0f / 60.0f, 1e-6f);
    EXPECT_EQ(outcomes.wins + outcomes.losses, 0);
    tower.TakeDamage(5);
    EXPECT_EQ(tower.CurrentHealth(), 0);
    EXPECT_FALSE(Bar(tower).gameObject().ActiveSelf());
    EXPECT_EQ(outcomes.wins, c.wins);
    EXPECT_EQ(outcomes.losses, c.losses);
    tower.TakeDamage(5);
    EXPECT_EQ(outcomes.wins + outcomes.losses, 1) << "a fallen tower ignores hits";
  }
}

TEST_F(TowerTest, TwoTowersBroughtDownInOneFrameDecideOnceByTheFirst) {
  struct Case {
    const char* name;
    bool enemyFirst;
  };
  for (const Case c : {Case{"enemy first", true}, Case{"player first", false}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    MakeLane();
    Frames(1);
    hub->StartLevel();
    BattleBehaviour::ShopTower* first = c.enemyFirst ? enemy : player;
    BattleBehaviour::ShopTower* second = c.enemyFirst ? player : enemy;
    // No frame runs between the two hits, so the decision has to take hold inside the first
    // TakeDamage. If it waited for the next frame, the second fall could count as well.
    first->TakeDamage(100);
    second->TakeDamage(100);
    EXPECT_EQ(outcomes.wins, c.enemyFirst ? 1 : 0);
    EXPECT_EQ(outcomes.losses, c.enemyFirst ? 0 : 1);
    EXPECT_EQ(second->CurrentHealth(), 0);
    EXPECT_TRUE(Bar(*second).gameObject().ActiveSelf()) << "after the decision the bar stays shown";
  }
}

TEST_F(TowerTest, AfterGameEndHitsStillWearATowerDownButDecideNothing) {
  MakeLane();
  Frames(1);
  hub->StartLevel();
  hub->Restart();  // game end
  // 59 leaves 1 of 60 and shows the bar; the 10 then brings the tower to 0 after the end. A fall
  // that decides the level hides the bar, and this one must not.
  enemy->TakeDamage(59);
  enemy->TakeDamage(10);
  EXPECT_EQ(enemy->CurrentHealth(), 0);
  EXPECT_TRUE(Bar(*enemy).gameObject().ActiveSelf());
  EXPECT_EQ(outcomes.wins + outcomes.losses, 0);
}

TEST_F(TowerTest, AHarmlessHitShowsTheFullBarAndMostHitsShowAnEffect) {
  MakeLane();
  Frames(1);
  EXPECT_FALSE(Bar(*enemy).gameObject().ActiveSelf());
  enemy->TakeDamage(0);
  EXPECT_TRUE(Bar(*enemy).gameObject().ActiveSelf());
  EXPECT_FLOAT_EQ(Bar(*enemy).Fill(), 1.0f);
  EXPECT_EQ(enemy->CurrentHealth(), 60);
  // Together with the hit above this makes 200. At 0.7 each about 140 effects are expected, with a
  // standard deviation near 6.5, so the limits 110 and 170 lie over four deviations away.
  for (int i = 1; i < 200; ++i) enemy->TakeDamage(0);
  // About 70 % of surviving hits show one (a draw above 0.3).
  const int effects = CountNamed("Effect Hit");
  EXPECT_GT(effects, 110);
  EXPECT_LT(effects, 170);
  RunFor(5.1);
  EXPECT_EQ(CountNamed("Effect Hit"), 0) << "each goes 5 seconds after it appeared";
}

TEST_F(TowerTest, PiecesArrivingDuringAShakeDoNotStartAnother) {
  MakeLane();
  Frames(1);
  engine::Transform& model = enemy->_tower->transform();
  const Vec3 scale = model.LocalScale();
  std::vector<int> started;
  int most = 0;
  for (int piece = 1; piece <= 10; ++piece) {
    // Read before and after the call, so a piece is recorded only if it switched the effect on
    // itself.
    const bool shaking = enemy->IsPlayingEffect();
    enemy->OnCollectResource();
    if (!shaking && enemy->IsPlayingEffect()) started.push_back(piece);
    // 0.3 seconds to the next piece.
    for (int f = 0; f < 18; ++f) {
      Frames(1);
      most = std::max(most, engine::Tween::CountOf(model));
    }
  }
  // A shake outlasts one gap of 0.3 seconds but not two: piece 1 starts one, piece 2 lands inside
  // it, and piece 3, at 0.6 seconds, starts the next.
  EXPECT_EQ(started, (std::vector<int>{1, 3, 5, 7, 9}));
  EXPECT_EQ(most, 1) << "never two shakes at once";
  RunFor(0.6);
  EXPECT_FALSE(enemy->IsPlayingEffect());
  EXPECT_NEAR(glm::distance(model.LocalScale(), scale), 0.0f, 1e-5f) << "a shake ends where it began";
}

TEST_F(TowerTest, BuyingChargesTheBackpackOnlyWhenItHoldsThePrice) {
  BackPack& backPack = MakeBackPack();
  MakeLane();
  Frames(1);
  hub->StartLevel();
  const auto warrior = Record(UnitType::Warrior);
  // One short of the price, so the refusal must leave the amount untouched. Two more make the
  // price plus 1, and the purchase must leave exactly 1.
  backPack.Add(ResourceType::Iron, warrior->Price - 1);
  std::shared_ptr<const UnitsBehaviour::UnitInfo> record;
  EXPECT_FALSE(player->TryBuy(UnitType::Warrior, record));
  EXPECT_EQ(record, warrior) << "the record is handed back either way";
  EXPECT_EQ(backPack.GetAmount(ResourceType::Iron), warrior->Price - 1);
  backPack.Add(ResourceType::Iron, 2);
  EXPECT_TRUE(player->TryBuy(UnitType::Warrior, record));
  EXPECT_EQ(backPack.GetAmount(ResourceType::Iron), 1);

  // A kind the tower does not offer: an error, nothing charged.
  player->_unitInfos = {Record(UnitType::Archer)};
  backPack.Add(ResourceType::Stone, 10);
  testsupport::LogCapture log;
  // The variable still holds the warrior's record from the purchase above, so the null check below
  // shows that a refused kind clears it.
  EXPECT_FALSE(player->TryBuy(UnitType::Spearman, record));
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(backPack.GetAmount(ResourceType::Stone), 10);
  EXPECT_EQ(player->SpawnUnit(UnitType::Spearman), nullptr);
  EXPECT_EQ(log.Count("offers no Spearman"), 2);
}

TEST_F(TowerTest, AnEnemyTowerSpawnsItsSidesUnitWithoutPayment) {
  BackPack& backPack = MakeBackPack();
  MakeLane();
  Frames(1);
  hub->StartLevel();
  // An archer is paid in Wood, so a wrongly made charge would show in this amount.
  backPack.Add(ResourceType::Wood, 7);
  auto* unit = enemy->SpawnUnit(UnitType::Archer);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->gameObject().Name(), "Archer Enemy");
  EXPECT_EQ(unit->PlayerType, PlayerType::Enemy);
  EXPECT_EQ(backPack.GetAmount(ResourceType::Wood), 7);
  EXPECT_EQ(lane->UnitsOf(*enemy).size(), 1u);
}

TEST_F(TowerTest, AHealthBarTurnsParallelToTheScreen) {
  engine::GameObject& camera = Make("Main Camera");
  camera.SetTag(std::string(engine::Camera::kMainCameraTag));
  camera.AddComponent<engine::Camera>();
  camera.transform().SetEulerAngles({50.0f, 30.0f, 0.0f});
  engine::GameObject& bar = Make("Bar");
  bar.transform().SetPosition({3.0f, 2.0f, 5.0f});
  bar.transform().SetEulerAngles({0.0f, 200.0f, 10.0f});
  bar.AddComponent<UI::UnitProgressBar>();
  Frames(1);
  // A quaternion and its negative describe the same rotation, so the absolute dot product is near
  // 1 for equal orientations whichever sign comes out.
  EXPECT_NEAR(std::abs(glm::dot(bar.transform().Rotation(), camera.transform().Rotation())), 1.0f, 1e-5f);
  // Turning the camera again shows that the bar keeps following it and did not just align once at
  // the start.
  camera.transform().SetEulerAngles({20.0f, -70.0f, 0.0f});
  Frames(1);
  EXPECT_NEAR(std::abs(glm::dot(bar.transform().Rotation(), camera.transform().Rotation())), 1.0f, 1e-5f);
}

}  // namespace
