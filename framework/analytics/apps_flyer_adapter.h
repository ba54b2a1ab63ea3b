#pragma once
// Turns game moments into analytics events. It keeps a snapshot of the level progress taken when
// a level starts, so the events sent later in the level (its end, an ad watched on the win
// screen) describe the level as it was when it began.
//
// A static class; its snapshot lives for the run (one per runtime). The progress record hands
// it the progress it reads (SetLevelProgress) before the first call.

#include <cstdint>
#include <string>

#include "framework/analytics/ad_type.h"
#include "framework/analytics/end_game_type.h"
#include "framework/analytics/level_progress.h"
#include "framework/analytics/watched_ad_callback.h"

namespace Tamsel::Scripts::AppMetricaHelper::Core {

class AppsFlyerAdapter {
 public:
  AppsFlyerAdapter() = delete;

  /// Where "now" values come from. The progress must outlive every later call; null reads a
  /// fresh install's progress.
  static void SetLevelProgress(const ILevelProgress* progress);

  /// Takes a snapshot without sending anything.
  static void Initialize();
  /// Snapshot, then level_start, sent at once.
  static void OnGameStart();
  /// level_finish, sent at once. A finish before any start of the run sends a play time of 0.
  static void OnGameEnd(EndGameType endGameType);
  static void OnAdAvailable(AdsManage::AdType adType, const std::string& placement, bool isAvailable);
  static void OnAdStart(AdsManage::AdType adType, bool result);
  static void OnAdFinish(const Ads::WatchedAdCallback& callback);
  static void OnRateUs(const std::string& reason, int32_t result);
};

}  // namespace Tamsel::Scripts::AppMetricaHelper::Core
