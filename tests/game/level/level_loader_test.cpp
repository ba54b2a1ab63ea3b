// Level construction: reference points, the enemy level's place, cameras, tower tiles rising and
// sinking, and the build after a restart.

#include <gtest/gtest.h>

#include "engine/core/prefs.h"
#include "engine/input/input_system.h"
#include "engine/motion/ease.h"
#include "game/level/build_manager.h"

#include "level_fixture.h"

using namespace leveltest;
using LevelControl::LevelLoader;
using Tamsel::Scripts::LevelInfoContainer;

namespace {
// Builds small scenes with MakeScene, steps them by frames or seconds, and checks where levels,
// cameras and tower tiles end up. The first frame builds the pair of levels; the bridge and the
// enemy's tower need a physics step after that, so tests that count bridges run three frames.
// Calls on the hub, such as StartLevel, Win, Lose and Restart, then drive the flow. Tests with
// several cases renew the runtime themselves and store their values before MakeScene, so that the
// first build finds them.
void ExpectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// Four columns at x = 0, 2, 4, 6 and rows z = 0 to 10.
LevelLayout Field(const std::string& name, bool tutorial = false) {
  // There are no towers in it, so a game level made from it lays no bridge.
  return {name, tutorial, Grid({0, 2, 4, 6}, {0, 2, 4, 6, 8, 10}), {}, {}};
}
}  // namespace

TEST_F(LevelTest, ReferencePointsAndTheEnemyLevelsPlace) {
  MakeScene({Field("game"), Field("enemy")});
  Frames(1);  // the hub builds the first level before its first frame
  // The distant point joins the farthest row, z 10, with the median column: 24 tiles in four equal
  // columns give the upper middle, x 4. The middle point is halfway along both sides, x 3 and z 5,
  // where no tile stands.
  ExpectNear(LevelLoader::GetDistantTile(Game()), {4, 0, 10});
  ExpectNear(LevelLoader::GetMiddleTile(Game()), {3, 0, 5});
  EXPECT_EQ(LevelLoader::GetNearestTile(Game())->transform().Position().z, 0.0f);
  // Nearest local z 0 and median x 4: behind the game level's far row by the default 7.
  ExpectNear(Enemy().transform().Position(), {0, 0, 17});
  EXPECT_EQ(Game().AllTiles.size(), 24u);
}

TEST_F(LevelTest, TheEnemyLevelIsTheNextOneOrAfterTheLastTheFirstPlainOne) {
  struct Case {
    int currentLevel;
    const char* expectedEnemy;
  };
  // Index 4 is the last of five levels, so its enemy is "a" at index 2; plain wrapping would give
  // "tut1".
  const Case cases[] = {{0, "tut2"}, {1, "a"}, {2, "b"}, {4, "a"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.currentLevel);
    TearDown();
    SetUp();
    engine::Prefs::Current().SetInt("CurrentLevel", c.currentLevel);
    MakeScene({Field("tut1", true), Field("tut2", true), Field("a"), Field("b"), Field("c")});
    Frames(1);
    EXPECT_EQ(Enemy().gameObject().Name(), c.expectedEnemy);
  }
}

TEST_F(LevelTest, CamerasAndTheCharacterFollowTheGameFlow) {
  MakeScene({Field("game"), Field("enemy")});
  Frames(1);
  EXPECT_EQ(loader->_levelCamera->Priority(), 3);
  EXPECT_EQ(loader->_highCamera->Priority(), 0);
  EXPECT_EQ(loader->_standartCamera->Priority(), 1);
  // The camera stands 33 above the middle point (3, 0, 5).
  ExpectNear(loader->_levelCamera->transform().Position(), {3, 33, 5});

  hub->StartLevel();
  EXPECT_TRUE(player->ActiveSelf());
  EXPECT_EQ(loader->_levelCamera->Priority(), 0);
  ExpectNear(player->transform().Position(), {3, 33, 5});  // dropped onto the middle of the level

  hub->Win();  // game end over the game level, then the win's view over the enemy level
  EXPECT_FALSE(player->ActiveSelf());
  EXPECT_EQ(loader->_levelCamera->Priority(), 3);
  // Taken from the enemy level itself, so the check holds wherever the build placed that level.
  const Vec3 m = LevelLoader::GetMiddleTile(Enemy());
  ExpectNear(loader->_levelCamera->transform().Position(), {m.x, 33, m.z});
}

TEST_F(LevelTest, TowerTilesSinkRiseAndSinkAgain) {
  // The tower stands in the game level's median column, x 2, which is lined up with the enemy's
  // median column, so there is ground ahead for the bridge.
  MakeScene({{"game", false, Grid({0, 2, 4}, {0, 2}), {{2, 0, 4}}, {}}, Field("enemy")});
  Frames(1);
  auto towers = LevelLoader::TowerTiles(Game());
  ASSERT_EQ(towers.size(), 1u);
  engine::Transform& tile = towers[0]->transform();
  EXPECT_FLOAT_EQ(tile.Position().y, -20.0f);  // sunk at once when built
  // The enemy level has no tower of its own; these frames give the bridge building its physics
  // step.
  Frames(2);
  auto enemyTowers = LevelLoader::TowerTiles(Enemy());
  ASSERT_EQ(enemyTowers.size(), 1u) << "the bridge building added one enemy tower";
  EXPECT_FLOAT_EQ(enemyTowers[0]->transform().Position().y, -20.0f);

  // Half-way through each tween the tile stands where the default easing puts it.
  const float halfWay = engine::Evaluate(engine::kDefaultEase, 0.5f);
  hub->StartLevel();
  // Half of the 3 seconds. The tolerance of 0.25 allows for frames that do not end exactly on the
  // half.
  Rt().RunFor(1.5);
  EXPECT_NEAR(tile.Position().y, -20.0f + 20.0f * halfWay, 0.25f) << "the rise takes 3 seconds";
  EXPECT_NEAR(enemyTowers[0]->transform().Position().y, -20.0f + 20.0f * halfWay, 0.25f);
  Rt().RunFor(1.5);
  EXPECT_NEAR(tile.Position().y, 0.0f, 1e-3f);
  EXPECT_NEAR(enemyTowers[0]->transform().Position().y, 0.0f, 1e-3f);
  hub->Lose();
  Rt().RunFor(2.0);
  EXPECT_NEAR(tile.Position().y, 0.0f, 1e-3f) << "the sinking waits 2 seconds";
  // With the 2 seconds of waiting over, this is half of the 20-second sinking. It starts from 0,
  // hence -20 * halfWay without an offset.
  Rt().RunFor(10.0);
  EXPECT_NEAR(tile.Position().y, -20.0f * halfWay, 0.1f) << "and takes 20";
  Rt().RunFor(10.0);
  EXPECT_NEAR(tile.Position().y, -20.0f, 1e-3f);
}

TEST_F(LevelTest, ARestartRebuildsExactlyOnePairWithItsOwnLanes) {
  MakeScene({{"game", false, Grid({0, 2, 4}, {0, 2}), {{2, 0, 4}}, {}}, Field("enemy")});
  Frames(3);
  ASSERT_EQ(spawner->Bridges().size(), 1u);
  hub->StartLevel();
  Frames(1);
  hub->Restart();  // destruction scheduled, then the rebuild in the same frame
  // Checked before any further frame runs: one game and one enemy level. Copies that lived on
  // until the frame's end would make it 4.
  EXPECT_EQ(CountLevels(), 2) << "the build destroyed the old copies at once, not at the end of the frame";
  EXPECT_EQ(spawner->Bridges().size(), 0u) << "game end drops the lanes";
  Frames(3);
  EXPECT_EQ(CountLevels(), 2);
  EXPECT_EQ(spawner->Bridges().size(), 1u);
  // A tower left over from the first build, or added twice, would show here.
  EXPECT_EQ(Enemy().gameObject().GetComponentsInChildren<BattleBehaviour::ShopTower>().size(), 1u);
}

TEST_F(LevelTest, ABuildSupersedesAnEarlierBuildWhoseBridgesAreNotLaidYet) {
  MakeScene({{"game", false, Grid({0, 2, 4}, {0, 2}), {{2, 0, 4}}, {}}, Field("enemy")});
  Frames(1);
  // The first build's bridge work is still pending. If it also ran, two bridges would be counted
  // below instead of one.
  loader->CreateLevel();  // before the first build's physics step
  Frames(3);
  EXPECT_EQ(CountLevels(), 2);
  EXPECT_EQ(spawner->Bridges().size(), 1u);
}

TEST_F(LevelTest, TheSecondaryMouseButtonLosesInAnyState) {
  MakeScene({Field("game"), Field("enemy")});
  int losses = 0;
  hub->OnLoose.Subscribe(&losses, [&] { ++losses; });
  Frames(1);
  // The press is queued before StartLevel was ever called and is never released, yet it counts as
  // exactly one loss over two frames.
  engine::InputSystem::Get().QueueMouseButton(engine::MouseButton::Right, true);
  Frames(2);
  EXPECT_EQ(losses, 1);
}

// A normal play (no --dev): the developer inputs do nothing.
class LevelTestWithoutDeveloperInputs : public LevelTest {
 protected:
  // Set in the constructor because the test framework runs it before SetUp.
  LevelTestWithoutDeveloperInputs() { options.developerInputs = false; }
};

TEST_F(LevelTestWithoutDeveloperInputs, TheSecondaryMouseButtonAndF1DoNothing) {
  MakeScene({Field("game"), Field("enemy")});
  // F1 is handled through this component, as the reload test below shows, so without it the key
  // would prove nothing.
  Make("BuildManager").AddComponent<BuildManager>();
  int losses = 0;
  hub->OnLoose.Subscribe(&losses, [&] { ++losses; });
  Frames(1);
  engine::InputSystem::Get().QueueMouseButton(engine::MouseButton::Right, true);
  engine::InputSystem::Get().QueueKeyTap(engine::Key::F1);
  Frames(3);
  EXPECT_EQ(losses, 0);
  EXPECT_EQ(Rt().LoadedSceneIndex(), -1) << "no scene was loaded";
}

TEST_F(LevelTest, WithDeveloperInputsF1ReloadsTheScene) {
  int builds = 0;
  Rt().RegisterScene(0, [&builds](engine::Scene& scene) {
    ++builds;
    scene.CreateObject("BuildManager").AddComponent<BuildManager>();
  });
  // This is the first build; the reload by F1 must bring the count to 2.
  Rt().LoadSceneNow(0);
  Frames(1);
  engine::InputSystem::Get().QueueKeyTap(engine::Key::F1);
  Frames(2);
  EXPECT_EQ(builds, 2);
}

TEST_F(LevelTest, AStoredIndexBeyondAShorterListBuildsAPlayableLevel) {
  struct Case {
    int stored;
    int loop;
    int expectedIndex;
  };
  // The list has indices 0 to 3, two tutorials first. In loop 1 a bad index goes back to 0; in
  // loop 2 it goes to 2, the first level after the tutorials. Negative values are caught as well.
  const Case cases[] = {{7, 1, 0}, {7, 2, 2}, {-3, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    TearDown();
    SetUp();
    engine::Prefs::Current().SetInt("CurrentLevel", c.stored);
    engine::Prefs::Current().SetInt("LevelLoop", c.loop);
    // Capturing starts before the scene is made, so the message of the first build is included; it
    // must appear once, not once per level.
    testsupport::LogCapture log;
    MakeScene({Field("tut1", true), Field("tut2", true), Field("a"), Field("b")});
    Frames(1);
    EXPECT_EQ(LevelInfoContainer::CurrentLevel(), c.expectedIndex);
    EXPECT_EQ(CountLevels(), 2);
    EXPECT_EQ(log.Count("outside the list"), 1);
  }
}
