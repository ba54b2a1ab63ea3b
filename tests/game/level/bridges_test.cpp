// The bridge building: where each player tower looks for a place, where the enemy tower goes,
// towers that find nothing, lane order, and the bridge's shape points.

#include <gtest/gtest.h>

#include "game/level/bridge_creator.h"
#include "level_fixture.h"

using namespace leveltest;
using BattleBehaviour::ShopTower;
using LevelControl::LevelLoader;

namespace {
void ExpectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}
}  // namespace

// The probe of a tower sunk to (3, -20, 0) runs from (3, 1, 5) for 100 units along +z, on the
// tile layer only. The enemy level (placed 20 beyond the game level) holds one block.
TEST_F(LevelTest, TheProbeRunsFromAheadOfTheRaisedTowerForAHundredUnits) {
  struct Case {
    const char* name;
    Vec3 block;      // local to the enemy level, which sits at (3, 0, 20)
    Vec3 blockSize;
    bool paired;
  };
  const Case cases[] = {
      {"in front, at the probe's height", {0, 0, 0}, {2, 2, 4}, true},
      {"below the probe's height", {0, -1.1f, 0}, {2, 2, 4}, false},
      {"just within 100 units of (3, 1, 5)", {0, 0, 84.5f}, {2, 2, 1}, true},
      {"beyond 100 units", {0, 0, 85.6f}, {2, 2, 1}, false},
      {"off to the side", {1.2f, 0, 0}, {0.2f, 2, 4}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    LevelLayout game{"game", false, {}, {{3, 0, 0}}, {}};
    // The enemy level's only tile is far behind; the block is what the probe may hit.
    LevelLayout enemy{"enemy", false, {{0, 0, 200}}, {}, {{c.block, c.blockSize}}};
    MakeScene({game, enemy}, [](LevelLoader& l) { l._distanceBetweenLevels = 20.0f; });
    Frames(1);
    Enemy().transform().SetPosition({3, 0, 20});  // as if placed by the nearest tile at local z 0
    Frames(2);
    EXPECT_EQ(spawner->Bridges().size(), c.paired ? 1u : 0u);
  }
}

TEST_F(LevelTest, TheEnemyTowerStandsAtTheHitObjectLessItsDepth) {
  LevelLayout game{"game", false, {}, {{3, 0, 0}}, {}};
  LevelLayout enemy{"enemy", false, {{0, 0, 200}}, {}, {{{0, 0, 0}, {2, 2, 4}}}};
  MakeScene({game, enemy}, [](LevelLoader& l) { l._distanceBetweenLevels = 20.0f; });
  Frames(1);
  Enemy().transform().SetPosition({3, 0, 20});
  Frames(2);
  ASSERT_EQ(spawner->Bridges().size(), 1u);
  ShopTower* enemyTower = spawner->Bridges()[0].enemy.Get();
  ASSERT_NE(enemyTower, nullptr);
  engine::Transform& root = enemyTower->transform().Parent() != nullptr ? *enemyTower->transform().Parent()
                                                                          : enemyTower->transform();
  ExpectNear(root.Position(), {3, -20, 16.5f});
  EXPECT_EQ(root.Parent(), &Enemy().transform()) << "the copy belongs to the enemy level";
  EXPECT_EQ(Enemy().AllTiles.back().Get(), root.gameObject().GetComponent<Tile>()) << "and joins its tiles";
  EXPECT_EQ(enemyTower->PlayerType, UnitsBehaviour::PlayerType::Enemy);
}

TEST_F(LevelTest, TheProbeLooksThroughWhatIsNotOnTheTileLayer) {
  // In front of the tower, between it and the enemy level's block: something of another layer
  // (a unit left standing, a piece). The tower goes by the block behind it.
  for (int layer : {0, 9}) {
    SCOPED_TRACE(layer);
    TearDown();
    SetUp();
    LevelLayout game{"game", false, {}, {{3, 0, 0}}, {}};
    LevelLayout enemy{"enemy", false, {{0, 0, 200}}, {}, {{{0, 0, 4}, {2, 2, 4}}}};
    MakeScene({game, enemy}, [](LevelLoader& l) { l._distanceBetweenLevels = 20.0f; });
    Frames(1);
    Enemy().transform().SetPosition({3, 0, 20});
    engine::GameObject& blocker = Make("Blocker");
    blocker.SetLayer(layer);
    blocker.transform().SetPosition({3, 1, 10});
    blocker.AddComponent<engine::BoxCollider>().SetSize({2, 2, 1});
    Frames(2);
    ASSERT_EQ(spawner->Bridges().size(), 1u);
    ShopTower* enemyTower = spawner->Bridges()[0].enemy.Get();
    ASSERT_NE(enemyTower, nullptr);
    engine::Transform& root = *enemyTower->transform().Parent();
    ExpectNear(root.Position(), {3, -20, 20.5f});
  }
}

TEST_F(LevelTest, ATowerThatFindsNothingGoesWithItsTileAndTheOthersKeepTheirOrder) {
  // Three towers; the enemy level has ground ahead of the first and the third, and in the middle
  // column only far beyond the probe's reach (it keeps the levels' median columns lined up).
  LevelLayout game{"game", false, Grid({0, 2, 4, 6, 8}, {0}), {{0, 0, 2}, {4, 0, 2}, {8, 0, 2}}, {}};
  LevelLayout enemy{"enemy", false, Grid({0, 8}, {0, 2}), {}, {}};
  enemy.tiles.push_back({4, 0, 200});
  MakeScene({game, enemy});
  Frames(1);
  auto towers = Game().gameObject().GetComponentsInChildren<ShopTower>();
  ASSERT_EQ(towers.size(), 3u);
  engine::Handle<engine::GameObject> middleTile(&towers[1]->GetComponentInParent<Tile>()->gameObject());

  // Frame 2 holds the first physics step: the routine runs, the removal waits for the frame's end.
  int frames = 0;
  while (spawner->Bridges().empty() && frames < 5) {
    Frames(1);
    ++frames;
  }
  ASSERT_EQ(spawner->Bridges().size(), 2u);
  EXPECT_EQ(spawner->Bridges()[0].player.Get(), towers[0]);
  EXPECT_EQ(spawner->Bridges()[1].player.Get(), towers[2]);
  EXPECT_FALSE(middleTile) << "removed at the end of the frame of the bridge building";
  EXPECT_NE(spawner->Bridges()[0].enemy.Get(), spawner->Bridges()[1].enemy.Get());
}

TEST_F(LevelTest, TheBridgeSagsByItsMinimalHeightBetweenItsEnds) {
  auto& tower = Make("tower");
  auto& creator = tower.AddComponent<MapBehaviour::BridgeCreator>();
  auto& model = Make("bridge", &tower.transform());
  model.SetActive(false);
  auto& start = Make("start", &tower.transform());
  start.transform().SetPosition({0, 1, 0});
  auto& end = Make("end");
  end.transform().SetPosition({0, 1, 10});
  creator._bridgePrefab = &model;
  creator._bridgeStart = &start;
  for (int i = 0; i < 4; ++i) creator._points.emplace_back(&Make("p", &model.transform()));
  creator._points[3]->transform().SetPosition({7, 7, 7});
  creator.CreateBridge(end.transform());
  EXPECT_TRUE(model.ActiveSelf());
  ExpectNear(creator._points[0]->transform().Position(), {0, 1, 0});
  ExpectNear(creator._points[1]->transform().Position(), {0, -1, 5});
  ExpectNear(creator._points[2]->transform().Position(), {0, 1, 10});
  ExpectNear(creator._points[3]->transform().Position(), {7, 7, 7});
}
