// The game scene played headless by the autoplay bot, through the input queue only: the first
// tutorial level from the start screen to its end and on to the next level, a loss it sits out
// until the countdown restarts the level, a level whose two towers lie on either side of the
// water, a scene reloaded under it, and the same run twice.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "app/autoplay.h"
#include "engine/core/game_object.h"
#include "engine/core/prefs.h"
#include "engine/input/input_system.h"
#include "framework/flow/level_info_container.h"
#include "framework/ui/lose_screen.h"
#include "game/battle/bridge.h"
#include "game/battle/shop_tower.h"
#include "game/battle/unit.h"
#include "game/battle/unit_spawner.h"
#include "engine/motion/animator.h"
#include "game/player/mining.h"
#include "game/shop/buying_processor.h"
#include "analytics_db_reader.h"
#include "game_scene_fixture.h"
#include "kits/analytics/analytics_client.h"

namespace {

using Tamsel::Scripts::LevelInfoContainer;
using UnitsBehaviour::PlayerType;
using UnitsBehaviour::Units::Unit;

constexpr int kSecond = 60;  // frames

bool Has(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}
/// Index of the first line holding `text` at or after `from`, or -1.
int Find(const std::vector<std::string>& lines, const std::string& text, int from = 0) {
  for (int i = std::max(from, 0); i < static_cast<int>(lines.size()); ++i)
    if (lines[static_cast<size_t>(i)].find(text) != std::string::npos) return i;
  return -1;
}

class AutoplayScenario : public testsupport::GameSceneFixture {
 protected:
  /// The game scene at level index `level` (0: the first tutorial level), with the bot on it.
  void Begin(int level = 0) {
    LoadGameScene(level, 0, [this] {
      bot = std::make_unique<app::Autoplay>(Rt(), [this](const std::string& line) { lines.push_back(line); });
    });
  }
  void TearDown() override {
    bot.reset();  // before its runtime
    GameSceneFixture::TearDown();
  }

  /// Runs frames until `done` holds or `seconds` of frames have run; whether it held.
  template <class Done>
  bool RunUntil(Done done, int seconds) {
    for (int i = 0; i < seconds * kSecond; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
  const app::Autoplay::Tally& Tally() const { return bot->Counts(); }
  int Ended() const { return Tally().levelsWon + Tally().levelsLost; }

  /// The player's units alive now, on any lane.
  std::vector<Unit*> PlayerUnits() {
    std::vector<Unit*> out;
    for (Unit* u : engine::FindObjectsOfType<Unit>())
      if (u->PlayerType == PlayerType::Player && u->IsAlive()) out.push_back(u);
    return out;
  }

  std::unique_ptr<app::Autoplay> bot;
  std::vector<std::string> lines;
};

TEST_F(AutoplayScenario, PlaysTheFirstLevelToItsEndAndGoesOn) {
  Begin();
  ASSERT_TRUE(RunUntil([&] { return Tally().levelsStarted == 1; }, 5)) << "the bot tapped the start screen";
  EXPECT_NE(lines.front().find("level 1 \"First Steps\" started"), std::string::npos) << lines.front();
  EXPECT_EQ(LevelInfoContainer::PlayedLevelsCount(), 1);

  // Mining the tree and buying at the tower: a real archer comes out of it.
  ASSERT_TRUE(RunUntil([&] { return Tally().unitsBought >= 1; }, 30)) << "nothing bought within 30 s";
  EXPECT_TRUE(Has(lines, "level 1: bought Archer for 3 Wood")) << "the first level pays only in Wood";
  ASSERT_TRUE(RunUntil([&] { return !PlayerUnits().empty() || Ended() > 0; }, 3)) << "the purchase made no unit";

  // Every unit that appears was paid for through the panel: no more units than purchases.
  std::vector<engine::Handle<Unit>> seen;
  auto count = [&] {
    for (Unit* u : PlayerUnits())
      if (std::none_of(seen.begin(), seen.end(), [u](const engine::Handle<Unit>& s) { return s.Get() == u; }))
        seen.emplace_back(u);
    return Ended() > 0;
  };
  ASSERT_TRUE(RunUntil(count, 180)) << "the level neither won nor lost within 3 minutes";
  EXPECT_GE(seen.size(), 1u);
  EXPECT_LE(static_cast<int>(seen.size()), Tally().unitsBought);
  EXPECT_EQ(Tally().levelsStarted, 1);

  // Then on: after a win, "No, thanks", the coins, and the next level; after a loss, the
  // countdown and the same level again. Either way the bot starts it.
  const bool won = Tally().levelsWon == 1;
  const int end = Find(lines, won ? "level 1 won in " : "level 1 lost in ");
  ASSERT_GE(end, 0) << "the end was reported";
  ASSERT_TRUE(RunUntil([&] { return Tally().levelsStarted == 2; }, 20)) << "the next level was not started";
  EXPECT_EQ(LevelInfoContainer::CurrentLevel(), won ? 1 : 0);
  EXPECT_GE(Find(lines, won ? "level 2 \"Two Trades\" started" : "level 1 \"First Steps\" started", end + 1), 0)
      << lines.back();
}

TEST_F(AutoplayScenario, AcceptsTheAdConsentAndTakesTheX2AdOnSomeWins) {
  Begin();
  ASSERT_TRUE(RunUntil([&] { return Tally().levelsStarted == 1; }, 5));
  EXPECT_EQ(engine::Prefs::Current().GetInt("consentDialog"), 1) << "the consent window was answered with Accept";
  // The run's seed decides the bot's first choice: the ad on the first win.
  ASSERT_TRUE(RunUntil([&] { return Tally().adsWatched + Tally().adsClosed == 1; }, 120)) << "no ad taken";
  EXPECT_EQ(Tally().levelsWon, 1);
  ASSERT_TRUE(RunUntil([&] { return Tally().levelsStarted == 2; }, 10)) << "the next level was not started";
  ASSERT_TRUE(kits::analytics::AnalyticsClient::Instance().SendEventsBuffer());
  const auto watched = testsupport::StoredEventsNamed(saveDir / "analytics.db", "video_ads_watch");
  ASSERT_EQ(watched.size(), 1u);
  EXPECT_EQ(watched[0].params["result"], Tally().adsWatched == 1 ? "watched" : "canceled");
  EXPECT_EQ(watched[0].params["level_number"], 1);
  EXPECT_EQ(testsupport::StoredEventsNamed(saveDir / "analytics.db", "level_finish").size(), 1u);
}

TEST_F(AutoplayScenario, SitsOutTheLoseCountdown) {
  Begin();
  ASSERT_TRUE(RunUntil([&] { return !PlayerUnits().empty(); }, 30)) << "the bot bought nothing";
  // The developer key loses the level at once.
  auto& in = engine::InputSystem::Get();
  in.QueueMouseButton(engine::MouseButton::Right, true);
  in.QueueMouseButton(engine::MouseButton::Right, false, 1);
  ASSERT_TRUE(RunUntil([&] { return Tally().levelsLost == 1; }, 1));
  const double lostAt = Rt().GameTime();
  ASSERT_GE(Find(lines, "level 1 lost in "), 0);

  auto* lose = engine::FindObjectOfType<Tamsel::UI::Scripts::LoseScreen>();
  ASSERT_NE(lose, nullptr);
  ASSERT_TRUE(RunUntil([&] { return !lose->gameObject().ActiveInHierarchy(); }, 15));
  EXPECT_NEAR(Rt().GameTime() - lostAt, 11.0, 0.1) << "the screen closed by its countdown, not earlier";
  EXPECT_EQ(Tally().levelsStarted, 1);
  ASSERT_TRUE(RunUntil([&] { return Tally().levelsStarted == 2; }, 5)) << "the level was not started again";
  EXPECT_EQ(LevelInfoContainer::CurrentLevel(), 0);
  ASSERT_TRUE(RunUntil([&] { return !PlayerUnits().empty(); }, 30)) << "nothing bought after the restart";
}

TEST_F(AutoplayScenario, BuysAtBothTowersAcrossTheWater) {
  // Riverside: a tower at each end of the far edge, with water between their shop zones; the
  // way from one to the other goes round it.
  Begin(4);
  ASSERT_TRUE(RunUntil([&] { return Tally().levelsStarted == 1; }, 5));
  ASSERT_NE(lines.front().find("\"Riverside\""), std::string::npos) << lines.front();
  auto* spawner = engine::FindObjectOfType<BattleBehaviour::UnitSpawner>();
  ASSERT_NE(spawner, nullptr);
  ASSERT_EQ(spawner->Lanes().size(), 2u);
  const auto one = spawner->Lanes()[0];
  const auto other = spawner->Lanes()[1];
  auto served = [](const BattleBehaviour::Bridge& lane) {
    const BattleBehaviour::ShopTower* tower = lane.Tower(PlayerType::Player);
    return tower != nullptr && !lane.UnitsOf(*tower).empty();
  };
  bool onOne = false, onOther = false;
  auto both = [&] {
    onOne = onOne || served(*one);
    onOther = onOther || served(*other);
    return (onOne && onOther) || Ended() > 0;
  };
  ASSERT_TRUE(RunUntil(both, 120));
  EXPECT_TRUE(onOne) << "no unit from the tower at one end";
  EXPECT_TRUE(onOther) << "no unit from the tower at the other end";
}

TEST_F(AutoplayScenario, PlaysOnAfterTheSceneIsReloaded) {
  Begin();
  ASSERT_TRUE(RunUntil([&] { return Tally().unitsBought >= 1; }, 30));
  const engine::Handle<Shop::BuyingProcessor> before(engine::FindObjectOfType<Shop::BuyingProcessor>(true));
  engine::InputSystem::Get().QueueKeyTap(engine::Key::F1);  // the developer reload
  ASSERT_TRUE(RunUntil([&] { return before.Get() == nullptr; }, 1)) << "the scene was not reloaded";
  const int bought = Tally().unitsBought;
  ASSERT_TRUE(RunUntil([&] { return Tally().levelsStarted == 2; }, 5)) << "the new start screen was not tapped";
  ASSERT_TRUE(RunUntil([&] { return Tally().unitsBought > bought; }, 30)) << "nothing bought in the new scene";
  ASSERT_TRUE(RunUntil([&] { return !PlayerUnits().empty(); }, 3)) << "the purchase made no unit";
}

// The tool's flag stuck on (its animator stopped mid-chop, so the chop never ends): the bot does
// not stand by the rock for good, it notices nothing happens, backs off and plans again.
TEST_F(AutoplayScenario, AStuckMiningFlagIsNotWaitedOnForGood) {
  Begin();
  ASSERT_TRUE(RunUntil([&] { return Tally().levelsStarted == 1; }, 5));
  auto* mining = engine::FindObjectOfType<UnitsBehaviour::Player::Mining>();
  ASSERT_NE(mining, nullptr);
  ASSERT_TRUE(RunUntil([&] { return mining->IsMining(); }, 20)) << "the bot never started mining";
  auto* animator = mining->GetComponent<engine::Animator>();
  ASSERT_NE(animator, nullptr);
  animator->SetEnabled(false);  // no more animation events: the flag stays on
  Frames(kSecond);
  ASSERT_TRUE(mining->IsMining());
  const engine::Vec3 stuckAt = mining->transform().Position();
  float farthest = 0.0f;
  auto replanned = [&] {
    const engine::Vec3 p = mining->transform().Position();
    farthest = std::max(farthest, glm::length(engine::Vec2(p.x - stuckAt.x, p.z - stuckAt.z)));
    return Tally().replans >= 1 && farthest > 1.0f;
  };
  EXPECT_TRUE(RunUntil(replanned, 15)) << "replans " << Tally().replans << ", moved " << farthest;
  EXPECT_TRUE(mining->IsMining()) << "the flag itself never cleared: the bot moved on its own";
}

TEST_F(AutoplayScenario, TheSameSeedPlaysTheSameGame) {
  struct Run {
    std::vector<std::string> lines;
    engine::Vec3 at;
  };
  auto play = [&] {
    Begin();
    Frames(40 * kSecond);
    const auto* character = engine::FindObjectOfType<Shop::BuyingProcessor>(true);
    Run run{lines, character != nullptr ? character->transform().Position() : engine::Vec3(0.0f)};
    bot.reset();
    lines.clear();
    return run;
  };
  const Run first = play();
  // A new game from scratch: a fresh runtime on an empty save folder.
  runtime.reset();
  std::filesystem::remove_all(saveDir);
  std::filesystem::create_directories(saveDir);
  runtime = std::make_unique<engine::Runtime>(options);
  const Run second = play();

  ASSERT_TRUE(Has(first.lines, ": bought ")) << "40 s without a purchase";
  EXPECT_EQ(first.lines, second.lines);
  EXPECT_EQ(first.at, second.at);
}

}  // namespace
