/*
 * Keeps the level counters in the preference store and the shorter-lived values in a service of
 * the current runtime, and changes both in answer to hub events. A start counts the attempt and
 * stamps its time before reporting it; a win is reported first and then moves the record to the
 * next playable index. A loss or restart leaves the index alone, so the next build repeats the
 * level. The analytics adapter reads the record back through Progress, which makes the order of
 * reports and updates in the handlers significant.
 */
#include "framework/flow/level_info_container.h"

#include <algorithm>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/runtime.h"
#include "framework/analytics/apps_flyer_adapter.h"
#include "framework/flow/communicator.h"
#include "kits/analytics/analytics_client.h"

namespace Tamsel::Scripts {

namespace {

using AppMetricaHelper::Core::AppsFlyerAdapter;

// These strings identify values already saved on players' devices. Changing one makes the old
// value unreachable, and the counter starts again from its default.
constexpr const char* kCurrentLevelKey = "CurrentLevel";
constexpr const char* kLevelNumberKey = "LevelNumber";
constexpr const char* kPlayedLevelsCountKey = "playedLevelsCount";
constexpr const char* kLevelLoopKey = "LevelLoop";

// What a stored counter may hold; anything else in prefs.json reads as the counter's default.
[[maybe_unused]] const bool kRulesRegistered = [] {
  // The number in each rule equals the fallback that the matching getter below passes to GetInt;
  // keep the two in step. The flag exists only so that its initialiser runs these registrations.
  engine::Prefs::Register(kCurrentLevelKey, engine::PrefsRule::Int(0));
  engine::Prefs::Register(kLevelNumberKey, engine::PrefsRule::Int(1));
  engine::Prefs::Register(kPlayedLevelsCountKey, engine::PrefsRule::Int(0));
  engine::Prefs::Register(kLevelLoopKey, engine::PrefsRule::Int(1));
  return true;
}();

// The record's values of the run, kept by the runtime: a new run starts from scratch.
struct RunValues final : engine::Service {
  explicit RunValues(engine::Runtime&) {}
  int32_t CurrentUILevel = 0;
  std::optional<LevelInfoContainer::TimePoint> StartLevelTime;
  int32_t ReplaysForWatchingAds = 0;
  std::function<std::string()> GetComplexity;
  int32_t _levelsAmount = 0;
  std::function<bool()> _isCorrectLevel;
};

// Looked up at each call instead of cached, so a new runtime is not served the values of an
// earlier one.
RunValues& Run() { return engine::Runtime::Current().GetService<RunValues>(); }

// The adapter's view of the record.
class Progress final : public AppMetricaHelper::Core::ILevelProgress {
 public:
  int32_t LevelNumber() const override { return LevelInfoContainer::LevelNumber(); }
  int32_t PlayedLevelsCount() const override { return LevelInfoContainer::PlayedLevelsCount(); }
  int32_t LevelLoop() const override { return LevelInfoContainer::LevelLoop(); }
  int32_t CurrentLevel() const override { return LevelInfoContainer::CurrentLevel(); }
  std::optional<TimePoint> StartLevelTime() const override { return LevelInfoContainer::StartLevelTime(); }
  int32_t ReplaysForWatchingAds() const override { return LevelInfoContainer::ReplaysForWatchingAds(); }
  std::string Complexity() const override { return LevelInfoContainer::GetComplexity(); }
};
// Holds no state and has static storage, which meets the adapter's demand that the progress
// outlive its later calls.
const Progress kProgress;

}  // namespace

void LevelInfoContainer::Initialize(int32_t levelsAmount, std::function<std::string()> getComplexityMethode,
                                    std::function<bool()> isCorrectLevel) {
  Communicator& hub = Communicator::Instance();
  hub.OnWin.Subscribe(&OnWin);
  hub.OnLoose.Subscribe(&OnLoose);
  hub.OnGameStart.Subscribe(&OnStart);
  hub.OnRestart.Subscribe(&OnRestart);
  hub.OnReplayForWatchingAds.Subscribe(&OnReplayForWatchingAd);

  RunValues& run = Run();
  // StartLevelTime and ReplaysForWatchingAds are not reset here, so they carry over when a hub is
  // created again within the same run.
  run._levelsAmount = levelsAmount;
  run.GetComplexity = std::move(getComplexityMethode);
  run._isCorrectLevel = std::move(isCorrectLevel);
  run.CurrentUILevel = LevelNumber();

  // Must come before AppsFlyerAdapter::Initialize, whose snapshot reads through this pointer.
  AppsFlyerAdapter::SetLevelProgress(&kProgress);
  if (AnalyticsEnabled()) {
    AppsFlyerAdapter::Initialize();
    // Level events a killed run left in the journal go now.
    auto& client = kits::analytics::AnalyticsClient::Instance();
    if (client.BufferedCount() > 0) (void)client.SendEventsBuffer();
  }
}

int32_t LevelInfoContainer::CurrentLevel() { return engine::Prefs::Current().GetInt(kCurrentLevelKey, 0); }
void LevelInfoContainer::SetCurrentLevel(int32_t value) { engine::Prefs::Current().SetInt(kCurrentLevelKey, value); }
int32_t LevelInfoContainer::LevelNumber() { return engine::Prefs::Current().GetInt(kLevelNumberKey, 1); }
void LevelInfoContainer::SetLevelNumber(int32_t value) { engine::Prefs::Current().SetInt(kLevelNumberKey, value); }
int32_t LevelInfoContainer::PlayedLevelsCount() { return engine::Prefs::Current().GetInt(kPlayedLevelsCountKey, 0); }
void LevelInfoContainer::SetPlayedLevelsCount(int32_t value) {
  engine::Prefs::Current().SetInt(kPlayedLevelsCountKey, value);
}
int32_t LevelInfoContainer::LevelLoop() { return engine::Prefs::Current().GetInt(kLevelLoopKey, 1); }
void LevelInfoContainer::SetLevelLoop(int32_t value) { engine::Prefs::Current().SetInt(kLevelLoopKey, value); }

int32_t LevelInfoContainer::CurrentUILevel() { return Run().CurrentUILevel; }
void LevelInfoContainer::SetCurrentUILevel(int32_t value) { Run().CurrentUILevel = value; }
std::optional<LevelInfoContainer::TimePoint> LevelInfoContainer::StartLevelTime() { return Run().StartLevelTime; }
void LevelInfoContainer::SetStartLevelTime(std::optional<TimePoint> value) { Run().StartLevelTime = value; }
int32_t LevelInfoContainer::ReplaysForWatchingAds() { return Run().ReplaysForWatchingAds; }
void LevelInfoContainer::SetReplaysForWatchingAds(int32_t value) { Run().ReplaysForWatchingAds = value; }
std::string LevelInfoContainer::GetComplexity() {
  // Calling an empty std::function throws std::bad_function_call, hence the test before the call.
  const auto& complexity = Run().GetComplexity;
  return complexity ? complexity() : std::string();
}

// Read from the hub at each event, so a change of the flag takes effect with the next one.
// Instance() creates a hub when there is none.
bool LevelInfoContainer::AnalyticsEnabled() { return Communicator::Instance().EnableAppmetrica; }

void LevelInfoContainer::OnStart() {
  // Count and time are stored before the report because the adapter takes its snapshot inside
  // OnGameStart. On a fresh install the count goes from 0 to 1 and the first snapshot sees 1.
  SetPlayedLevelsCount(engine::SaturatingAdd(PlayedLevelsCount(), 1));
  SetStartLevelTime(engine::Time::LocalNow());
  if (AnalyticsEnabled()) AppsFlyerAdapter::OnGameStart();
}

void LevelInfoContainer::OnWin() {
  // The finish event and the counters of the win reach prefs.json in one write, before the store:
  // a kill in between can neither lose the event nor replay the win.
  std::optional<kits::analytics::AnalyticsClient::SendHold> hold;
  // The optional leaves the client untouched when analytics are off. The hold is released when the
  // function returns, after ChangeLevelNumber, so the updates below must stay inside this scope.
  if (AnalyticsEnabled()) hold.emplace(kits::analytics::AnalyticsClient::Instance());
  // Reported before the counters move, so whatever the adapter reads live still belongs to the won
  // level: number 4 rather than 5, with its replays not yet zeroed.
  if (AnalyticsEnabled()) AppsFlyerAdapter::OnGameEnd(EndGameType::Win);
  SetLevelNumber(engine::SaturatingAdd(LevelNumber(), 1));
  SetReplaysForWatchingAds(0);
  ChangeLevelNumber();
}

void LevelInfoContainer::OnLoose() {
  // Replays are not cleared on a loss, so the count continues into the next try of the same level;
  // a win or restart sets it to 0.
  if (AnalyticsEnabled()) AppsFlyerAdapter::OnGameEnd(EndGameType::Lose);
}

void LevelInfoContainer::OnRestart() {
  // Comes before the reset below, so the replay count is still intact while the restart is
  // reported.
  if (AnalyticsEnabled()) AppsFlyerAdapter::OnGameEnd(EndGameType::Restart);
  SetReplaysForWatchingAds(0);
}

void LevelInfoContainer::OnReplayForWatchingAd() { SetReplaysForWatchingAds(engine::SaturatingAdd(ReplaysForWatchingAds(), 1)); }

void LevelInfoContainer::ChangeLevelNumber() {
  const RunValues& run = Run();
  // Going once round the list visits every index. A list without a playable index after its
  // tutorial levels would otherwise make this search endless; it stops where it started instead.
  const int32_t steps = std::max(run._levelsAmount, 1);
  // With five levels, tutorials at 0 and 1, and a win at index 4 in pass 1: the first step wraps
  // to 0 and sets the pass to 2, indices 0 and 1 are refused, and the third step settles on 2.
  for (int32_t step = 0; step < steps; ++step) {
    int32_t next = engine::SaturatingAdd(CurrentLevel(), 1);
    // Using >= also brings back an index saved when the list was longer: a stored 9 with five
    // levels wraps to 0. With an amount of 0, each win wraps to index 0 and adds a pass.
    if (next >= run._levelsAmount) {
      next = 0;
      SetLevelLoop(engine::SaturatingAdd(LevelLoop(), 1));
    }
    // Index and pass must be stored before the check, because the hub's IsCorrectLevel takes no
    // arguments and reads both from this record.
    SetCurrentLevel(next);
    if (!run._isCorrectLevel || run._isCorrectLevel()) return;
  }
  // With three levels, all tutorials, a win at index 2 in pass 1 tries 0, 1 and 2 and ends here at
  // index 2. The pass stays raised to 2.
  engine::Log::Error("level progress: no level of the list may be played in pass ", LevelLoop(),
                     "; staying at level index ", CurrentLevel());
}

}  // namespace Tamsel::Scripts
