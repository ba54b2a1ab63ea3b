#pragma once
// The kinds of analytics event the game sends. The event name of each is fixed by the composer.

#include <cstdint>

namespace Tamsel::Scripts::AppMetricaHelper::Core {

enum class AdsEventType : int32_t {
  LevelFinish = 0,
  LevelStart = 1,
  VideAdsStarted = 2,
  VideAdsAvailable = 3,
  VideoAdsWatched = 4,
  RateUs = 5,
};

}  // namespace Tamsel::Scripts::AppMetricaHelper::Core
