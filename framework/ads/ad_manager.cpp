/*
 * Builds the ad formats the scene data enables, starts the ad SDK and initialises the formats once
 * it reports ready, either directly or through the stored consent. The formats and both work
 * queues live in a runtime service, not in the component, so the static accessors need no manager
 * and a later manager finds the same queues. Update drains those queues on the main thread.
 */
#include "framework/ads/ad_manager.h"

#include <utility>

#include "engine/core/runtime.h"
#include "framework/ads/banner_ad.h"
#include "framework/ads/interstitial_ad.h"
#include "framework/ads/reward_ad.h"
#include "framework/flow/utils.h"

namespace Tamsel::Scripts::Ads {

namespace {

constexpr const char* kConsentKey = "consentDialog";

// The statics of the ads, kept by the runtime: a new run (and every test) starts without
// formats and with empty queues.
struct AdStatics final : engine::Service {
  explicit AdStatics(engine::Runtime&) {}
  std::shared_ptr<Ads::RewardAd> rewardAd;
  std::shared_ptr<Ads::InterstitialAd> interstitialAd;
  std::shared_ptr<Ads::BannerAd> bannerAd;
  // Shared so that background tasks can hold it weakly; their pointer expires with the run instead
  // of keeping the queue alive.
  std::shared_ptr<ActionQueue> actionsToDo = std::make_shared<ActionQueue>();
  std::vector<engine::Routine> routinesToDo;
};

AdStatics& Statics() { return engine::Runtime::Current().GetService<AdStatics>(); }

bool AlwaysTrue() { return true; }

}  // namespace

// The pointer is borrowed. A later manager's SetAdIds may replace the format, so fetch it again
// rather than keep it.
Ads::RewardAd* AdManager::RewardAd() { return Statics().rewardAd.get(); }
Ads::InterstitialAd* AdManager::InterstitialAd() { return Statics().interstitialAd.get(); }
Ads::BannerAd* AdManager::BannerAd() { return Statics().bannerAd.get(); }
ActionQueue& AdManager::ActionsToDo() { return *Statics().actionsToDo; }
std::weak_ptr<ActionQueue> AdManager::ActionsToDoForBackground() { return Statics().actionsToDo; }
std::vector<engine::Routine>& AdManager::RoutinesToDo() { return Statics().routinesToDo; }

void AdManager::Awake() {
  // The formats must exist and the ready handler must be subscribed before InitializeSdk, so that
  // a ready notice finds both. The choice of handler is made once here: changing _checkConsentFlow
  // later does not alter it.
  SetAdIds();
  Instance = this;
  auto& sdk = kits::ads::AdSdk::Instance();
  sdk.SetSdkKey(_sdkKey);
  if (_checkConsentFlow)
    sdk.OnSdkInitializedEvent.Subscribe(this, &AdManager::OnSdkInitialized);
  else
    sdk.OnSdkInitializedEvent.Subscribe(this, &AdManager::AdsInitialize);
  sdk.InitializeSdk();
}

void AdManager::SetAdIds() {
  AdStatics& statics = Statics();
  // This build is for Android.
  const PlatformType platform = PlatformType::Android;
  if (_interstitial) {
    statics.interstitialAd = std::make_shared<Ads::InterstitialAd>(*this);
    std::function<bool()> check;
    if (_interstitialCustomCheck)
      check = [link = _interstitialCustomCheckLink] {
        // The link is resolved at each check, not once at start-up. If it no longer yields a
        // target, the check answers false and no interstitial is shown.
        IAdInterstitiable* target = link.Get();
        return target != nullptr && target->CanShowInterstitial();
      };
    SetAdsParametres(*statics.interstitialAd, platform, _interstitial, _interstitialAdIdAndroid, _interstitialAdIdIOS,
                     _interstitialCustomCheck, std::move(check));
  }
  if (_rewards) {
    statics.rewardAd = std::make_shared<Ads::RewardAd>(*this);
    std::function<bool()> check;
    if (_rewardsCustomCheck)
      check = [link = _rewardsCustomCheckLink] {
        IAdRewardable* target = link.Get();
        return target != nullptr && target->CanShowReward();
      };
    SetAdsParametres(*statics.rewardAd, platform, _rewards, _rewardsAdIdAndroid, _rewardsAdIdIOS, _rewardsCustomCheck,
                     std::move(check));
  }
  if (_banner) {
    statics.bannerAd = std::make_shared<Ads::BannerAd>(*this);
    std::function<bool()> check;
    if (_bannerCustomCheck)
      check = [link = _bannerCustomCheckLink] {
        IAdBannerable* target = link.Get();
        return target != nullptr && target->CanShowBanner();
      };
    SetAdsParametres(*statics.bannerAd, platform, _banner, _bannerAdIdAndroid, _bannerAdIdIOS, _bannerCustomCheck,
                     std::move(check));
  }
}

void AdManager::SetAdsParametres(Ad& adType, PlatformType platformType, bool isActive, const std::string& androidAdId,
                                 const std::string& iOSAdId, bool hasCustomCheck, std::function<bool()> customCheck) {
  // Only the given platform's switch counts: for Android with _android off, gate becomes false
  // whatever _iOS holds.
  bool gate = true;
  if (platformType == PlatformType::Android) gate = _android;
  if (platformType == PlatformType::IOS) gate = _iOS;
  // A closed gate leaves the format without an id and without a check: it loads nothing and
  // never shows.
  if (!gate || !isActive) return;
  if (!hasCustomCheck) customCheck = &AlwaysTrue;
  adType.SetParametres(platformType == PlatformType::IOS ? iOSAdId : androidAdId, std::move(customCheck));
}

void AdManager::AdsInitialize(kits::ads::SdkConfiguration) {
  // The flags are tested as well as the pointers, because the statics may still hold a format
  // built by an earlier manager that this one does not enable. Repeated calls are harmless to the
  // formats, whose Initialize returns at once after the first.
  AdStatics& statics = Statics();
  if (_interstitial && statics.interstitialAd) statics.interstitialAd->Initialize();
  if (_rewards && statics.rewardAd) statics.rewardAd->Initialize();
  if (_banner && statics.bannerAd) statics.bannerAd->Initialize();
}

void AdManager::OnSdkInitialized(kits::ads::SdkConfiguration configuration) {
  // Set before the branches, since ShouldAskForConsent needs it precisely when this handler
  // returns early to wait for the answer.
  _sdkReady = true;
  if (configuration.ConsentDialogState == kits::ads::ConsentDialogState::Applies) {
    AdsInitialize(configuration);
    if (!IsConsentApplied()) SetIsConsentApplied(true);
  } else {
    if (!IsConsentApplied()) return;  // the formats wait for ConsentAccept
    AdsInitialize(configuration);
  }
  StartCoroutine(DelayAnalyticsStart(true));
}

void AdManager::ConsentAccept() {
  _consentAskedAgain = false;
  // The consent is stored and passed to the SDK before AdsInitialize, so the first load requests
  // already follow it.
  SetIsConsentApplied(true);
  kits::ads::AdSdk::Instance().SetHasUserConsent(true);
  AdsInitialize({});
  StartCoroutine(DelayAnalyticsStart(false));
}

bool AdManager::ShouldAskForConsent() const {
  return _checkConsentFlow && _sdkReady && !_consentPostponed && !IsConsentApplied();
}

void AdManager::ConsentPostpone() {
  // Kept in the manager and not in the preferences, so the next run can ask again.
  _consentPostponed = true;
  _consentAskedAgain = false;
}

void AdManager::WithdrawConsent() {
  SetIsConsentApplied(false);
  kits::ads::AdSdk::Instance().SetHasUserConsent(false);
}

void AdManager::AskForConsentAgain() {
  _consentPostponed = false;
  _consentAskedAgain = true;
}

void AdManager::ReviewConsent() {
  // ShouldAskForConsent is true only while no consent is stored, so the withdrawal makes the
  // question possible and the second call lifts an earlier postponement.
  WithdrawConsent();
  AskForConsentAgain();
}

engine::Routine AdManager::DelayAnalyticsStart(bool skipDelay) {
  if (!skipDelay) co_await engine::WaitForSeconds(1.0);
  if (!_delayInitialization) co_return;
  // The handles are resolved after the wait, so an object that is gone by then is skipped.
  for (const auto& object : _enableAfterInitialize)
    if (engine::GameObject* target = object.Get()) target->SetActive(true);
}

void AdManager::Update() {
  // Refreshed first, so the actions below read this frame's time.
  UnscaledTime = static_cast<float>(engine::Time::UnscaledTime());
  AdStatics& statics = Statics();
  // Taken out under the queue's lock in one step: what is appended while these run (from here
  // or from a background task) waits for the next frame.
  for (auto& action : statics.actionsToDo->TakeAll())
    if (action) action();
  // Taken after the actions, so a routine queued by an action starts in the same frame. The swap
  // leaves an empty vector: a routine appended while these start waits for the next frame and
  // cannot disturb the loop.
  std::vector<engine::Routine> routines = std::exchange(statics.routinesToDo, {});
  for (auto& routine : routines) StartCoroutine(std::move(routine));
}

bool AdManager::IsConsentApplied() const { return Utils::GetPreferenceBool(kConsentKey, false); }

void AdManager::SetIsConsentApplied(bool value) { Utils::SetPreferenceBool(kConsentKey, value); }

}  // namespace Tamsel::Scripts::Ads
