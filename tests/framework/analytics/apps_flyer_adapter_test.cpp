// The analytics adapter: the snapshot taken at a level start, the events it builds from it, and
// the placement carried from one ad event to the next.

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/analytics/apps_flyer_adapter.h"
#include "kits/analytics/analytics_client.h"
#include "kits/analytics/network_reachability.h"
#include "runtime_fixture.h"
#include "analytics_db_reader.h"

namespace {

using AdsManage::AdType;
using Tamsel::Scripts::EndGameType;
using Tamsel::Scripts::Ads::WatchedAdCallback;
using Tamsel::Scripts::AppMetricaHelper::Core::AppsFlyerAdapter;
using Tamsel::Scripts::AppMetricaHelper::Core::ILevelProgress;
using testsupport::KeysOf;
using testsupport::StoredEventsNamed;

// Progress values the test sets by hand.
class FakeProgress final : public ILevelProgress {
 public:
  // The fields are public so that a test can change them between two adapter calls and see which
  // values come from the snapshot and which are read at the time of the event.
  int32_t levelNumber = 1, played = 0, loop = 1, current = 0, replays = 0;
  // Empty until a level starts. The adapter must then report a play time of 0.
  std::optional<TimePoint> start;
  int32_t LevelNumber() const override { return levelNumber; }
  int32_t PlayedLevelsCount() const override { return played; }
  int32_t LevelLoop() const override { return loop; }
  int32_t CurrentLevel() const override { return current; }
  std::optional<TimePoint> StartLevelTime() const override { return start; }
  int32_t ReplaysForWatchingAds() const override { return replays; }
  std::string Complexity() const override { return "easy"; }
};

class AdapterTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    // The adapter is given a plain pointer to a member of this fixture, so TearDown has to clear
    // it before the fixture goes.
    AppsFlyerAdapter::SetLevelProgress(&progress);
    // The simulated network fixes the connection parameter at 1, whatever the machine running the
    // tests has.
    kits::analytics::NetworkReachability::Instance().Simulate(true);
  }
  void TearDown() override {
    AppsFlyerAdapter::SetLevelProgress(nullptr);
    RuntimeTest::TearDown();
  }
  /// What the record does at a game start.
  void Start() {
    // The count goes up before OnGameStart because the snapshot reads it there: the first level is
    // reported as 1, and a count of 9 becomes 10.
    ++progress.played;
    progress.start = engine::Time::LocalNow();
    AppsFlyerAdapter::OnGameStart();
  }
  // Against the runtime's own date-time, the one the adapter reads: with a simulated clock it
  // stands still at its launch while the wall clock runs on.
  void StartedSecondsAgo(double seconds) {
    // The cast is needed because a duration in fractional seconds does not convert implicitly to
    // the clock's integer ticks.
    progress.start = engine::Time::LocalNow() -
                     std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(seconds));
  }
  std::vector<testsupport::StoredEvent> Stored(const std::string& name) {
    // Ad events stay buffered until something sends them, so the buffer is flushed before the
    // store is read. A test about the time of sending must therefore not use this helper.
    EXPECT_TRUE(kits::analytics::AnalyticsClient::Instance().SendEventsBuffer().Ok());
    return StoredEventsNamed(saveDir / "analytics.db", name);
  }
  FakeProgress progress;
};

TEST_F(AdapterTest, TheFirstLevelOfAFreshInstallStartsAsLevelOne) {
  AppsFlyerAdapter::Initialize();
  EXPECT_TRUE(Stored("level_start").empty()) << "Initialize only takes a snapshot";
  Start();
  const auto starts = Stored("level_start");
  ASSERT_EQ(starts.size(), 1u);
  // The raw text is compared, so the order of the keys counts as well. The level name is the index
  // plus one: index 0 gives 1_level.
  EXPECT_EQ(starts[0].paramsText,
            R"({"level_number":1,"level_name":"1_level","level_count":1,"level_diff":"easy","level_loop":1,)"
            R"("level_type":"normal"})");
}

struct FinishCase {
  EndGameType end;
  const char* result;
  // The expected progress parameter: 100 for a win and 0 for the other endings tested here.
  int32_t progress;
};

class FinishTest : public AdapterTest, public ::testing::WithParamInterface<FinishCase> {};

TEST_P(FinishTest, AFinishDescribesTheLevelAsItStarted) {
  const FinishCase& c = GetParam();
  // All the values differ from the defaults and from those set after the start, so each check
  // below shows which moment its value comes from.
  progress.levelNumber = 4;
  progress.current = 2;
  progress.loop = 2;
  progress.played = 9;
  Start();
  // What changed since the start: the record advanced on a win, or a replay was granted.
  progress.levelNumber = 5;
  progress.current = 3;
  // Unlike the level fields, the number of replays is read when the level ends, so this late
  // change does appear as continue 2.
  progress.replays = 2;
  // The start time is also read at the end, so it can be moved after Start. The 95.9 seconds must
  // come out as 95: the fraction is cut off, not rounded to 96.
  StartedSecondsAgo(95.9);
  AppsFlyerAdapter::OnGameEnd(c.end);

  const auto finishes = Stored("level_finish");
  ASSERT_EQ(finishes.size(), 1u);
  const auto& p = finishes[0].params;
  // The complete list in order, so an added, missing or moved parameter fails here before the
  // single values are checked.
  EXPECT_EQ(KeysOf(p), (std::vector<std::string>{"level_number", "level_name", "level_count", "level_diff",
                                                 "level_loop", "level_type", "result", "time", "progress",
                                                 "continue"}));
  EXPECT_EQ(p["level_number"], 4) << "the snapshot";
  EXPECT_EQ(p["level_name"], "3_level") << "index 2 at the start, counted from 1";
  EXPECT_EQ(p["level_count"], 10);
  EXPECT_EQ(p["level_loop"], 2);
  EXPECT_EQ(p["result"], c.result);
  EXPECT_EQ(p["time"], 95);
  EXPECT_EQ(p["progress"], c.progress);
  EXPECT_EQ(p["continue"], 2);
}

INSTANTIATE_TEST_SUITE_P(Ends, FinishTest,
                         ::testing::Values(FinishCase{EndGameType::Win, "win", 100},
                                           FinishCase{EndGameType::Lose, "lose", 0},
                                           FinishCase{EndGameType::Restart, "restart", 0}),
                         [](const auto& info) { return std::string(info.param.result); });

TEST_F(AdapterTest, AFinishBeforeAnyStartUsesTheInitialSnapshotAndAZeroPlayTime) {
  progress.current = 3;
  progress.levelNumber = 6;
  // The snapshot is taken here, so the later change to 7 does not reach the event and 6 is
  // reported.
  AppsFlyerAdapter::Initialize();
  progress.levelNumber = 7;
  AppsFlyerAdapter::OnGameEnd(EndGameType::Restart);
  const auto finishes = Stored("level_finish");
  ASSERT_EQ(finishes.size(), 1u);
  // The initial snapshot uses the index as it stands, so 3 gives 3_level. A snapshot taken at a
  // start adds one, which is how index 2 gave the same name in the finish test.
  EXPECT_EQ(finishes[0].params["level_name"], "3_level");
  EXPECT_EQ(finishes[0].params["level_number"], 6);
  // There is no start time to subtract, so the play time falls back to 0.
  EXPECT_EQ(finishes[0].params["time"], 0);
}

TEST_F(AdapterTest, AdEventsCarryThePlacementOfTheLastAvailabilityReport) {
  progress.levelNumber = 3;
  progress.current = 1;
  Start();
  AppsFlyerAdapter::OnAdAvailable(AdType::Reward, "X2_On_Win", true);
  // This report replaces the remembered placement although its ad was not available and is of
  // another type. One value is shared by both ad types, so the rewarded events that follow carry
  // between_levels.
  AppsFlyerAdapter::OnAdAvailable(AdType::Interstitial, "Between_Levels", false);
  AppsFlyerAdapter::OnAdStart(AdType::Reward, true);
  // The win advanced the record (and a pass may have ended); the watch still names the level
  // as it was played.
  progress.levelNumber = 4;
  progress.current = 2;
  progress.played = 5;
  progress.loop = 3;
  // The level fields of the watch come from the snapshot made in Start: number 3, index 1 named
  // 2_level, count 1 and loop 1. None of the values just changed may appear.
  AppsFlyerAdapter::OnAdFinish(WatchedAdCallback{AdType::Reward, "watched"});
  AppsFlyerAdapter::OnRateUs("after_win", 5);

  const auto available = Stored("video_ads_available");
  ASSERT_EQ(available.size(), 2u);
  // The placement is stored in lower case, and the true passed in becomes the result success.
  EXPECT_EQ(available[0].paramsText,
            R"({"ad_type":"rewarded","placement":"x2_on_win","result":"success","connection":1})");
  EXPECT_EQ(available[1].params["result"], "not_available");

  const auto started = Stored("video_ads_started");
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].paramsText,
            R"({"ad_type":"rewarded","placement":"between_levels","result":"start","connection":1})");

  const auto watched = Stored("video_ads_watch");
  ASSERT_EQ(watched.size(), 1u);
  EXPECT_EQ(watched[0].paramsText,
            R"({"ad_type":"rewarded","placement":"between_levels","result":"watched","connection":1,)"
            R"("level_number":3,"level_name":"2_level","level_count":1,"level_diff":"easy","level_loop":1,)"
            R"("level_type":"normal"})");

  const auto rated = Stored("rate_us");
  ASSERT_EQ(rated.size(), 1u);
  EXPECT_EQ(rated[0].paramsText, R"({"show_reason":"after_win","rate_result":5})");
}

TEST_F(AdapterTest, AdEventsWaitForTheNextSendWhileLevelEventsGoAtOnce) {
  // The false makes the result cancel. The event is only buffered, so the database file does not
  // exist yet.
  AppsFlyerAdapter::OnAdStart(AdType::Interstitial, false);
  EXPECT_FALSE(std::filesystem::exists(saveDir / "analytics.db"));
  Start();
  // The store is read directly, because Stored would flush the buffer itself and hide whether the
  // start had sent anything. Both rows are there, in the order they were reported: sending the
  // level event took the waiting ad event along.
  const auto rows = testsupport::ReadAnalyticsDb(saveDir / "analytics.db");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, "video_ads_started");
  EXPECT_EQ(rows[0].paramsText, R"({"ad_type":"interstitial","placement":"","result":"cancel","connection":1})")
      << "no availability report yet: an empty placement";
  EXPECT_EQ(rows[1].name, "level_start");
}

}  // namespace
