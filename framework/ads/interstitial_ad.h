#pragma once
// The full-screen interstitial format. A show starts only once the manager's delay between
// ads has passed since the end of the last show of any format.

#include <memory>
#include <string>

#include "framework/ads/ad.h"
#include "kits/ads/ad_sdk.h"

namespace Tamsel::Scripts::Ads {

class AdListener;

class InterstitialAd final : public Ad {
 public:
  using Ad::Ad;

  /// As RewardAd::TryShow, and also refused (without an event) while the delay between ads
  /// has not passed.
  bool TryShow(const std::string& placement, std::shared_ptr<AdListener>& adListener);

  void Initialize() override;
  /// Idle, allowed by the check, past the delay between ads, and an ad ready.
  bool IsAvailable() override;

 private:
  bool IsAvailableInternal();
  void LoadInterstitial();
  static void Load(Ad& ad) { static_cast<InterstitialAd&>(ad).LoadInterstitial(); }

  void OnInterstitialLoadedEvent(const std::string& adUnitId, const kits::ads::AdInfo& adInfo);
  void OnInterstitialFailedEvent(const std::string& adUnitId, const kits::ads::ErrorInfo& errorInfo);
  void OnInterstitialDisplayedEvent(const std::string& adUnitId, const kits::ads::AdInfo& adInfo);
  void OnInterstitialClickedEvent(const std::string& adUnitId, const kits::ads::AdInfo& adInfo);
  void OnInterstitialDismissedEvent(const std::string& adUnitId, const kits::ads::AdInfo& adInfo);
  void OnInterstitialAdFailedToDisplayEvent(const std::string& adUnitId, const kits::ads::ErrorInfo& errorInfo,
                                            const kits::ads::AdInfo& adInfo);
  void OnInterstitialAdRevenuePaidEvent(const std::string& adUnitId, const kits::ads::AdInfo& adInfo);
};

}  // namespace Tamsel::Scripts::Ads
