/*
 * Turns level, ad and rating happenings into analytics events, each built by one
 * MetricaEventComposer chain. Level values come from the registered progress source, while a
 * snapshot taken by Initialize and OnGameStart keeps those that later events must not see change.
 * OnAdAvailable remembers the placement that OnAdStart and OnAdFinish send, so it has to run
 * before them. Level events end in ReportImmediate, the others in Report.
 */
#include "framework/analytics/apps_flyer_adapter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "engine/core/runtime.h"
#include "framework/analytics/metrica_event_composer.h"

namespace Tamsel::Scripts::AppMetricaHelper::Core {

namespace {

// The adapter's static fields. Kept by the runtime so every run (and every test) starts at 0.
struct AdapterState final : engine::Service {
  explicit AdapterState(engine::Runtime&) {}
  int32_t _lastLevel = 0;
  int32_t _lastPlayedLevelsCount = 0;
  int32_t _lastLevelLoop = 0;
  std::string _lastPlacement;
  int32_t _currentRealLevel = 0;
};

AdapterState& State() { return engine::Runtime::Current().GetService<AdapterState>(); }

// A fresh install, for a call before the progress record has handed itself over.
class FreshProgress final : public ILevelProgress {
 public:
  int32_t LevelNumber() const override { return 1; }
  int32_t PlayedLevelsCount() const override { return 0; }
  int32_t LevelLoop() const override { return 1; }
  int32_t CurrentLevel() const override { return 0; }
  std::optional<TimePoint> StartLevelTime() const override { return std::nullopt; }
  int32_t ReplaysForWatchingAds() const override { return 0; }
  std::string Complexity() const override { return {}; }
};

const FreshProgress kFreshProgress;
// Never null, so Progress() can dereference it without a test.
const ILevelProgress* g_progress = &kFreshProgress;

const ILevelProgress& Progress() { return *g_progress; }

std::string LevelName() { return std::to_string(State()._currentRealLevel) + "_level"; }

const char* kLevelType = "normal";

// Whole seconds since the level started, truncated towards zero. Before any start of the run
// there is no start time, and the play time is sent as 0.
int32_t PlayTimeSeconds() {
  const auto start = Progress().StartLevelTime();
  if (!start) return 0;
  // The local clock can be set back during a level, so the difference may be negative: 12.9
  // seconds gives 12, and -3.7 gives -3.
  const double seconds =
      std::chrono::duration<double>(engine::Time::LocalNow() - *start).count();
  // Clamped while still a double, because converting a value outside the int32_t range would be
  // undefined.
  const double clamped = std::clamp(std::trunc(seconds), static_cast<double>(std::numeric_limits<int32_t>::min()),
                                    static_cast<double>(std::numeric_limits<int32_t>::max()));
  return static_cast<int32_t>(clamped);
}

void Snapshot(int32_t currentRealLevel) {
  // Copies the values, so progress made after this call does not alter what LevelName and
  // OnAdFinish send.
  AdapterState& s = State();
  s._lastLevel = Progress().LevelNumber();
  s._lastPlayedLevelsCount = Progress().PlayedLevelsCount();
  s._lastLevelLoop = Progress().LevelLoop();
  s._currentRealLevel = currentRealLevel;
}

}  // namespace

void AppsFlyerAdapter::SetLevelProgress(const ILevelProgress* progress) {
  // The pointer is borrowed: the record must stay alive until another is registered or null
  // restores the fresh-install values.
  g_progress = progress != nullptr ? progress : &kFreshProgress;
}

// Lets ad events sent before the first level start carry level values. CurrentLevel is taken
// without the 1 that OnGameStart adds.
void AppsFlyerAdapter::Initialize() { Snapshot(Progress().CurrentLevel()); }

void AppsFlyerAdapter::OnGameStart() {
  // Must precede the event, since LevelName reads the snapshot. A CurrentLevel of 0 is stored as 1
  // and gives the name 1_level.
  Snapshot(Progress().CurrentLevel() + 1);
  MetricaEventComposer(AdsEventType::LevelStart)
      .SetLevelNumber(Progress().LevelNumber())
      .SetLevelName(LevelName())
      .SetLevelCount(Progress().PlayedLevelsCount())
      .SetLevelDifficult(Progress().Complexity())
      .SetLevelLoop(Progress().LevelLoop())
      .SetLevelType(kLevelType)
      .ReportImmediate();
}

void AppsFlyerAdapter::OnGameEnd(EndGameType endGameType) {
  // The level number and name come from the snapshot, so they still describe the level just played
  // if the progress has already advanced. Count, loop and complexity are read at this moment.
  // Progress is 100 for a win and 0 for any other ending.
  MetricaEventComposer(AdsEventType::LevelFinish)
      .SetLevelNumber(State()._lastLevel)
      .SetLevelName(LevelName())
      .SetLevelCount(Progress().PlayedLevelsCount())
      .SetLevelDifficult(Progress().Complexity())
      .SetLevelLoop(Progress().LevelLoop())
      .SetLevelType(kLevelType)
      .SetEndGameResult(endGameType)
      .SetLevelPlayTime(PlayTimeSeconds())
      .SetProgress(endGameType == EndGameType::Win ? 100 : 0)
      .SetAmountContinuePlayForAds(Progress().ReplaysForWatchingAds())
      .ReportImmediate();
}

void AppsFlyerAdapter::OnAdAvailable(AdsManage::AdType adType, const std::string& placement, bool isAvailable) {
  // Overwritten by each report, whether or not an ad was available, so later start and finish
  // events carry the latest placement asked for.
  State()._lastPlacement = placement;
  MetricaEventComposer(AdsEventType::VideAdsAvailable)
      .SetType(adType)
      .SetPlacement(placement)
      .SetAdsResult(isAvailable ? "success" : "not_available")
      .SetConnectionCheck()
      .Report();
}

// Before any availability report there is no placement; an empty one is sent.
void AppsFlyerAdapter::OnAdStart(AdsManage::AdType adType, bool result) {
  MetricaEventComposer(AdsEventType::VideAdsStarted)
      .SetType(adType)
      .SetPlacement(State()._lastPlacement)
      .SetAdsResult(result ? "start" : "cancel")
      .SetConnectionCheck()
      .Report();
}

void AppsFlyerAdapter::OnAdFinish(const Ads::WatchedAdCallback& callback) {
  const AdapterState& s = State();
  // Number, name, count and loop come from the snapshot, so an ad that ends after the level did is
  // still reported with the values of the last level start; only the complexity is read now.
  MetricaEventComposer(AdsEventType::VideoAdsWatched)
      .SetType(callback.AdType)
      .SetPlacement(s._lastPlacement)
      .SetAdsResult(callback.WatchStatus)
      .SetConnectionCheck()
      .SetLevelNumber(s._lastLevel)
      .SetLevelName(LevelName())
      .SetLevelCount(s._lastPlayedLevelsCount)
      .SetLevelDifficult(Progress().Complexity())
      .SetLevelLoop(s._lastLevelLoop)
      .SetLevelType(kLevelType)
      .Report();
}

void AppsFlyerAdapter::OnRateUs(const std::string& reason, int32_t result) {
  MetricaEventComposer(AdsEventType::RateUs).SetReason(reason).SetResult(result).Report();
}

}  // namespace Tamsel::Scripts::AppMetricaHelper::Core
