// Every authored level builds in the game scene with every player tower joined to an enemy tower.

#include <fstream>
#include <map>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/data.h"
#include "engine/core/prefs.h"
#include "engine/input/input_system.h"
#include "framework/flow/communicator.h"
#include "framework/flow/level_info_container.h"
#include "game/battle/shop_tower.h"
#include "game/battle/unit_spawner.h"
#include "game/level/level.h"
#include "game/level/level_file.h"
#include "game/level/level_loader.h"
#include "game_scene_fixture.h"

// Checks the authored levels by building them in the real game scene and, in one test without a
// scene, by calculating from their data files. The scene tests reach a built level through the
// LevelLoader, which gives access to both the game level and the enemy level. Progress lives in
// the preferences, so a test that needs a certain state writes it before the scene loads. A reload
// replaces the scene's objects, so lookups are made afresh after it.
class AuthoredLevelsTest : public testsupport::GameSceneFixture {};

TEST_F(AuthoredLevelsTest, EveryLevelBuildsWithEveryTowerPaired) {
  auto list = LevelControl::LoadLevelList(engine::Data::PathOf("levels/levels.txt"));
  ASSERT_TRUE(list.Ok()) << list.ErrorMessage();
  for (size_t i = 0; i < list.Value().size(); ++i) {
    const auto& file = list.Value()[i];
    SCOPED_TRACE(file.path.filename().string());
    // Gives each level a fresh fixture within one test. The test framework has already run SetUp
    // once, so TearDown comes first, and the last SetUp is matched by the framework's own
    // TearDown.
    TearDown();
    SetUp();
    LoadGameScene(static_cast<int>(i), 3);
    auto* loader = engine::FindObjectOfType<LevelControl::LevelLoader>();
    ASSERT_NE(loader, nullptr);
    ASSERT_TRUE(loader->GameLevel);
    auto towers = loader->GameLevel->gameObject().GetComponentsInChildren<BattleBehaviour::ShopTower>();
    const size_t authored = static_cast<size_t>(file.CountOf(LevelControl::CellKind::Tower));
    EXPECT_EQ(towers.size(), authored) << "a tower found no place on the enemy level and was removed";
    // One bridge per tower shows that the pairing was made, not just that the tower was kept.
    EXPECT_EQ(loader->GetComponent<BattleBehaviour::UnitSpawner>()->Bridges().size(), authored);
    for (auto* t : towers) EXPECT_EQ(t->PlayerType, UnitsBehaviour::PlayerType::Player);
  }
}

TEST_F(AuthoredLevelsTest, F1ReloadsTheGameSceneAndKeepsTheProgress) {
  engine::Prefs::Current().SetInt("LevelNumber", 4);
  LoadGameScene(0, 3);
  Tamsel::Scripts::Communicator::Instance().StartLevel();
  Frames(10);
  // The handle turns false when its object is destroyed; a plain pointer could not be tested after
  // the reload.
  engine::Handle<LevelControl::LevelLoader> before(engine::FindObjectOfType<LevelControl::LevelLoader>());
  engine::InputSystem::Get().QueueKeyTap(engine::Key::F1);
  Frames(4);
  EXPECT_FALSE(before) << "the old scene is gone";
  auto hubs = GetScene().FindObjectsOfType<Tamsel::Scripts::Communicator>(true);
  EXPECT_EQ(hubs.size(), 1u);
  // The player's level and the enemy's; more would mean that the old scene's pair was left over.
  EXPECT_EQ(GetScene().FindObjectsOfType<LevelControl::Level>(true).size(), 2u);
  EXPECT_EQ(engine::Prefs::Current().GetInt("LevelNumber", 0), 4);
  EXPECT_EQ(Tamsel::Scripts::LevelInfoContainer::CurrentUILevel(), 4);
}

// The enemy may buy only once its towers have risen (3 s after the start): a unit bought earlier
// appears under the sea and drowns. Checked against the catalogue's prices.
TEST(AuthoredLevelsData, NoEnemyPurchaseBeforeTheTowersHaveRisen) {
  std::map<ResourceBehaviour::ResourceType, int> cheapest;
  for (const char* unit : {"Archer", "Spearman", "Warrior"}) {
    std::ifstream in(std::filesystem::path(BF_SOURCE_DIR) / "content/data/Units" / (std::string(unit) + ".json"));
    const auto j = nlohmann::json::parse(in);
    const std::string kind = j.at("ResourceInfo");
    const auto type = kind == "Iron" ? ResourceBehaviour::ResourceType::Iron
                      : kind == "Wood" ? ResourceBehaviour::ResourceType::Wood
                                       : ResourceBehaviour::ResourceType::Stone;
    const int price = j.at("Price");
    // count comes first, because the index operator would insert a price of 0 for a new type, and
    // 0 would then stay the minimum.
    if (!cheapest.count(type) || price < cheapest[type]) cheapest[type] = price;
  }
  auto list = LevelControl::LoadLevelList(std::filesystem::path(BF_SOURCE_DIR) / "content/data/levels/levels.txt");
  ASSERT_TRUE(list.Ok()) << list.ErrorMessage();
  for (const auto& level : list.Value()) {
    SCOPED_TRACE(level.path.filename().string());
    for (const auto& [type, price] : cheapest) {
      int stock = 0;
      for (const auto& [t, n] : level.stock)
        if (t == type) stock = n;
      float interval = 0;
      for (const auto& [t, s] : level.income)
        if (t == type) interval = s;
      // An income tick brings one unit, so the shortfall is the number of ticks. With a price of
      // 5, a stock of 3 and 2 s between ticks, the first purchase comes at 4 s and passes; with
      // 1.5 s it would come at 3 s and fail.
      const int ticks = std::max(0, price - stock);
      if (ticks > 0 && interval == 0) continue;  // never affordable
      // A stock that already covers the price gives 0 ticks and so fails here. The limit lies half
      // a second past the 3 s the towers need.
      EXPECT_GE(static_cast<float>(ticks) * interval, 3.5f) << ResourceBehaviour::ResourceName(type);
    }
  }
}

// A level played alone: the same file is the game level and the enemy level, whatever index the
// progress record holds (even one far past a one-level list, in a pass that skips tutorials),
// and a win or a loss builds it again.
TEST_F(AuthoredLevelsTest, ALevelPlayedAloneIsBuiltWhateverTheProgressSays) {
  const std::filesystem::path file = saveDir / "trial.txt";
  std::filesystem::copy_file(engine::Data::PathOf("levels/01_first_steps.txt"), file);  // a tutorial level
  auto parsed = LevelControl::LoadLevel(file);
  ASSERT_TRUE(parsed) << parsed.ErrorMessage();
  const std::string name = "Level " + parsed.Value().name;
  engine::Prefs::Current().SetInt("CurrentLevel", 7);
  engine::Prefs::Current().SetInt("LevelLoop", 3);
  // Capturing starts before the scene loads, so messages from choosing the first level count too.
  testsupport::LogCapture log;
  content::RegisterScenes(Rt(), {file});
  Rt().LoadSceneNow(content::kGameScene);
  Frames(3);
  auto& hub = Tamsel::Scripts::Communicator::Instance();
  auto built = [&] {
    auto* loader = engine::FindObjectOfType<LevelControl::LevelLoader>();
    ASSERT_NE(loader, nullptr);
    ASSERT_TRUE(loader->GameLevel);
    ASSERT_NE(loader->EnemyLevel(), nullptr);
    EXPECT_EQ(loader->GameLevel->gameObject().Name(), name);
    EXPECT_EQ(loader->EnemyLevel()->gameObject().Name(), name);
  };
  built();
  for (const char* end : {"win", "loss"}) {
    SCOPED_TRACE(end);
    hub.StartLevel();
    Frames(10);
    // The conversion makes this compare the text and not the pointers.
    if (std::string(end) == "win") {
      hub.Win();
      Frames(2);
      hub.NextLevel();
    } else {
      hub.Lose();
      Frames(2);
      hub.StartAgain();
    }
    Frames(3);
    built();
  }
  EXPECT_EQ(log.Count("outside the list"), 0);
  EXPECT_EQ(log.Count("no level of the list may be played"), 0);
}
