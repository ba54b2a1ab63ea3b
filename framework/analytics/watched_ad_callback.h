#pragma once
// What an ad format reports when a shown ad is hidden. Filled by the format right after creation.

#include <string>

#include "framework/analytics/ad_type.h"

namespace Tamsel::Scripts::Ads {

struct WatchedAdCallback {
  AdsManage::AdType AdType{};
  /// "clicked", "clicked_and_cancel", "watched" or "canceled".
  std::string WatchStatus;
};

}  // namespace Tamsel::Scripts::Ads
