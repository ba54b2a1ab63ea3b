// The game scene played headless with nobody at the controls: the level started by a tap, the
// enemy AI buying units at its towers, its units crossing a bridge and wearing the player's
// tower down until the level is lost; then every unit collapses.

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/prefs.h"
#include "engine/core/screen.h"
#include "engine/input/input_system.h"
#include "framework/flow/communicator.h"
#include "framework/flow/level_info_container.h"
#include "game/battle/arrow.h"
#include "game/battle/bridge.h"
#include "game/battle/shop_tower.h"
#include "game/battle/unit.h"
#include "game/battle/unit_spawner.h"
#include "game_scene_fixture.h"

namespace {

using BattleBehaviour::ShopTower;
using UnitsBehaviour::PlayerType;
using UnitsBehaviour::Units::Unit;

class BattleScenario : public testsupport::GameSceneFixture {};

TEST_F(BattleScenario, TheEnemyCrossesTheBridgeAndTakesThePlayersTower) {
  // The second tutorial level: its opponent earns Wood and Stone, so it buys archers and
  // spearmen at the one enemy tower across the water.
  LoadGameScene(1, 3);
  auto* spawner = engine::FindObjectOfType<BattleBehaviour::UnitSpawner>();
  ASSERT_NE(spawner, nullptr);
  ASSERT_EQ(spawner->Lanes().size(), 1u);
  const auto lane = spawner->Lanes()[0];
  ShopTower* mine = lane->Tower(PlayerType::Player);
  ShopTower* theirs = lane->Tower(PlayerType::Enemy);
  ASSERT_TRUE(mine != nullptr && theirs != nullptr);

  int losses = 0, wins = 0;
  auto& hub = Tamsel::Scripts::Communicator::Instance();
  hub.OnLoose.Subscribe(this, [&losses] { ++losses; });
  hub.OnWin.Subscribe(this, [&wins] { ++wins; });
  engine::InputSystem::Get().QueueTap({engine::Screen::Width() * 0.5f, engine::Screen::Height() * 0.5f});
  Frames(2);
  ASSERT_EQ(Tamsel::Scripts::LevelInfoContainer::PlayedLevelsCount(), 1) << "the tap started the level";

  // The towers rise for 3 seconds; the bridge runs from one spawn point to the other.
  const float playerEnd = mine->SpawnPoint->transform().Position().z;
  const float enemyEnd = theirs->SpawnPoint->transform().Position().z;
  ASSERT_GT(enemyEnd - playerEnd, 3.0f);
  int bought = 0;
  bool crossed = false;
  bool spearmanHit = false;
  int towerHealth = mine->CurrentHealth();
  std::vector<engine::Handle<Unit>> seen;
  while (losses == 0 && Rt().GameTime() < 240.0) {
    Frames(1);
    for (Unit* u : lane->UnitsOf(*theirs)) {
      const engine::Handle<Unit> h(u);
      if (std::none_of(seen.begin(), seen.end(), [&](const auto& s) { return s == h; })) {
        seen.push_back(h);
        ++bought;
      }
      // Past the player's end of the bridge, on the player's tile.
      if (u->transform().Position().z < playerEnd - 0.2f) crossed = true;
    }
    if (mine->CurrentHealth() < towerHealth) {
      for (Unit* u : lane->UnitsOf(*theirs))
        if (u->UnitType() == UnitsBehaviour::UnitType::Spearman &&
            glm::distance(u->transform().Position(), mine->transform().Position()) < u->_unitInfo->AttackDistance)
          spearmanHit = true;
      towerHealth = mine->CurrentHealth();
    }
  }
  EXPECT_EQ(losses, 1) << "the level was not lost within 4 minutes";
  EXPECT_EQ(wins, 0);
  EXPECT_EQ(mine->CurrentHealth(), 0);
  EXPECT_GE(bought, 3);
  EXPECT_TRUE(crossed) << "no enemy unit made it over the bridge";
  EXPECT_TRUE(spearmanHit) << "no spearman struck the tower from across the bridge";
  EXPECT_EQ(theirs->CurrentHealth(), 60) << "nobody defended, nobody attacked";

  // Every unit of both sides collapses; their bodies are gone 5 seconds later.
  for (auto* u : engine::FindObjectsOfType<Unit>()) EXPECT_FALSE(u->IsAlive());
  EXPECT_TRUE(lane->UnitsOf(*theirs).empty());
  Rt().RunFor(5.2);
  EXPECT_TRUE(engine::FindObjectsOfType<Unit>().empty());
  hub.OnLoose.Unsubscribe(this);
  hub.OnWin.Unsubscribe(this);
}

}  // namespace

namespace {

TEST_F(BattleScenario, EveryRebuildTakesTheLastLevelsUnitsBodiesAndArrowsAtOnce) {
  // Two wins, a loss and a restart in the middle of a level. The winners stand idle on the win
  // screen; whatever way the next build comes, nothing of the last level is left the moment it
  // returns: no living unit, no body, no arrow.
  content::RegisterScenes(Rt());
  Rt().LoadSceneNow(content::kGameScene);
  Frames(3);
  auto& hub = Tamsel::Scripts::Communicator::Instance();
  auto* spawner = engine::FindObjectOfType<BattleBehaviour::UnitSpawner>();
  ASSERT_NE(spawner, nullptr);
  auto living = [](PlayerType side) {
    int n = 0;
    for (Unit* u : engine::FindObjectsOfType<Unit>(true))
      if (u->PlayerType == side && u->IsAlive()) ++n;
    return n;
  };
  auto leftovers = [] {
    return engine::FindObjectsOfType<Unit>(true).size() + engine::FindObjectsOfType<Weapons::Arrow>(true).size();
  };

  enum class End { Win, Loss, None };
  struct Case {
    const char* name;
    End end;
    void (Tamsel::Scripts::Communicator::*rebuild)();
  };
  const Case cases[] = {{"a win, then the next level", End::Win, &Tamsel::Scripts::Communicator::NextLevel},
                        {"another win", End::Win, &Tamsel::Scripts::Communicator::NextLevel},
                        {"a loss, then the level again", End::Loss, &Tamsel::Scripts::Communicator::StartAgain},
                        {"a restart while playing", End::None, &Tamsel::Scripts::Communicator::Restart}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hub.StartLevel();
    Rt().RunFor(3.5);  // the towers rise
    ASSERT_FALSE(spawner->Lanes().empty());
    for (const auto& lane : spawner->Lanes())
      if (ShopTower* mine = lane->Tower(PlayerType::Player)) {
        mine->SpawnUnit(UnitsBehaviour::UnitType::Archer);
        mine->SpawnUnit(UnitsBehaviour::UnitType::Warrior);
      }
    Rt().RunFor(3.0);
    ASSERT_GT(living(PlayerType::Player), 0);
    if (c.end == End::Win) {
      hub.Win();
      Rt().RunFor(1.0);
      EXPECT_GT(living(PlayerType::Player), 0) << "the winners stand on the win screen";
    } else if (c.end == End::Loss) {
      hub.Lose();
      Rt().RunFor(1.0);
      EXPECT_EQ(living(PlayerType::Player), 0);
    }
    ASSERT_GT(leftovers(), 0u) << "the level has units or bodies to leave behind";
    (hub.*c.rebuild)();
    EXPECT_EQ(leftovers(), 0u) << "right after the build";
    EXPECT_TRUE(spawner->Lanes().empty()) << "the new lanes are laid after the next physics step";
    Frames(3);
    EXPECT_EQ(leftovers(), 0u);
    EXPECT_FALSE(spawner->Lanes().empty());
  }
}

}  // namespace
