#pragma once
// The rewarded video format. Its shows are not spaced by the delay between ads.

#include <memory>
#include <string>

#include "framework/ads/ad.h"
#include "kits/ads/ad_sdk.h"

namespace Tamsel::Scripts::Ads {

class AdListener;

class RewardAd final : public Ad {
 public:
  using Ad::Ad;

  /// Starts a show if one can start: the state is Idle, the check allows it and the SDK has an
  /// ad ready. Then `adListener` is the listener of this show and the result is true. Otherwise
  /// `adListener` is empty and the result false; when only the SDK had no ad, OnShowAd reports
  /// it (not available). `placement` goes only into OnShowAd.
  bool TryShow(const std::string& placement, std::shared_ptr<AdListener>& adListener);

  void Initialize() override;
  /// Idle, allowed by the check, and an ad ready.
  bool IsAvailable() override;

 private:
  bool IsAvailableInternal();
  /// Without an ad unit id there is nothing to load.
  void LoadRewardedAd();
  static void Load(Ad& ad) { static_cast<RewardAd&>(ad).LoadRewardedAd(); }

  void OnRewardedAdLoadedEvent(const std::string& adUnitId, const kits::ads::AdInfo& adInfo);
  void OnRewardedAdFailedEvent(const std::string& adUnitId, const kits::ads::ErrorInfo& errorInfo);
  void OnRewardedAdDisplayedEvent(const std::string& adUnitId, const kits::ads::AdInfo& adInfo);
  void OnRewardedAdClickedEvent(const std::string& adUnitId, const kits::ads::AdInfo& adInfo);
  void OnRewardedAdRevenuePaidEvent(const std::string& adUnitId, const kits::ads::Reward& reward,
                                    const kits::ads::AdInfo& adInfo);
  void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const kits::ads::ErrorInfo& errorInfo,
                                        const kits::ads::AdInfo& adInfo);
  void OnRewardedAdDismissedEvent(const std::string& adUnitId, const kits::ads::AdInfo& adInfo);
};

}  // namespace Tamsel::Scripts::Ads
