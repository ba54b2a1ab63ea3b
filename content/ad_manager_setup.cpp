// The scene's ad manager: its scene data comes from the ad settings; the stand-in SDK takes
// its behaviour from them too. The rewarded format's reports go to the analytics adapter.

#include <string>

#include "content/ads_settings.h"
#include "content/rewards_scene.h"
#include "engine/core/data.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "framework/ads/ad_manager.h"
#include "framework/ads/reward_ad.h"
#include "framework/analytics/apps_flyer_adapter.h"
#include "kits/ads/ad_sdk.h"

namespace content {

namespace {

using Tamsel::Scripts::AppMetricaHelper::Core::AppsFlyerAdapter;
using Tamsel::Scripts::Ads::AdManager;

// Keyed by the manager and owned by it: the reports stop with the manager.
void ReportToAnalytics(Tamsel::Scripts::Ads::RewardAd& ad, const AdManager& manager) {
  ad.OnShowAd.Subscribe(
      &manager,
      [](AdsManage::AdType type, std::string placement, bool available) {
        AppsFlyerAdapter::OnAdAvailable(type, placement, available);
      },
      &manager);
  ad.OnAdStart.Subscribe(
      &manager, [](AdsManage::AdType type, bool result) { AppsFlyerAdapter::OnAdStart(type, result); }, &manager);
  ad.OnWatchedAd.Subscribe(
      &manager,
      [](Tamsel::Scripts::Ads::WatchedAdCallback callback) { AppsFlyerAdapter::OnAdFinish(callback); }, &manager);
}

}  // namespace

bool AddAdManager(engine::Scene& scene) {
  auto loaded = LoadAdSettings(engine::Data::PathOf("ads.json"));
  if (!loaded) {
    engine::Log::Error(loaded.ErrorMessage());
    engine::Runtime::Current().RequestQuit();
    return false;
  }
  const AdSettings& s = loaded.Value();
  kits::ads::AdSdk::Instance().SetBehaviour(s.standIn);

  engine::GameObject& object = scene.CreateObject("AdManager");
  object.SetActive(false);  // it starts the SDK when it wakes: the scene data goes first
  auto& manager = object.AddComponent<AdManager>();
  manager._sdkKey = s.sdkKey;
  manager._checkConsentFlow = s.checkConsentFlow;
  manager._delayInitialization = s.delayInitialization;
  manager._android = s.android;
  manager._iOS = s.iOS;
  manager._interstitial = s.interstitial.enabled;
  manager._interstitialAdIdAndroid = s.interstitial.androidId;
  manager._interstitialAdIdIOS = s.interstitial.iOSId;
  manager._rewards = s.rewarded.enabled;
  manager._rewardsAdIdAndroid = s.rewarded.androidId;
  manager._rewardsAdIdIOS = s.rewarded.iOSId;
  manager._banner = s.banner.enabled;
  manager._bannerAdIdAndroid = s.banner.androidId;
  manager._bannerAdIdIOS = s.banner.iOSId;
  object.SetActive(true);

  if (auto* reward = AdManager::RewardAd()) ReportToAnalytics(*reward, manager);
  return true;
}

}  // namespace content
