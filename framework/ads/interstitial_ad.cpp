/*
 * Runs interstitial shows through the ad SDK. Initialize subscribes to the SDK's notices and asks
 * for the first ad; TryShow moves the state from Idle to Launch and hands out a listener. The
 * notices then drive the shared steps of the Ad base, which receives Load as the way to request
 * another ad.
 */
#include "framework/ads/interstitial_ad.h"

#include "framework/ads/ad_listener.h"

namespace Tamsel::Scripts::Ads {

namespace {
constexpr AdsManage::AdType kType = AdsManage::AdType::Interstitial;
using kits::ads::AdInfo;
using kits::ads::ErrorInfo;
}  // namespace

bool InterstitialAd::TryShow(const std::string& placement, std::shared_ptr<AdListener>& adListener) {
  adListener.reset();
  if (!IsAvailableInternal()) return false;
  auto& sdk = kits::ads::AdSdk::Instance();
  if (!IsAvailable()) {
    // The state, check and delay passed a moment ago, so the SDK is asked directly: only a missing
    // ad is reported as not available.
    if (!sdk.IsInterstitialReady(AdsId.value_or(""))) RaiseStartAd(kType, placement, false);
    return false;
  }
  // Launch comes first, so a second TryShow is refused from here on, even one made by a handler of
  // the start event. The listener must exist before the SDK call, or it could miss the completion.
  AdResult = Ads::AdResult::Launch;
  adListener = AdListener::Create(std::static_pointer_cast<Ad>(shared_from_this()));
  RaiseStartAd(kType, placement, true);
  sdk.ShowInterstitial(*AdsId);
  return true;
}

void InterstitialAd::Initialize() {
  if (_initialized) return;
  _initialized = true;
  using Self = InterstitialAd;
  auto& notices = kits::ads::AdSdk::Instance().Interstitial;
  notices.OnAdLoadedEvent.Subscribe(this, Handler<Self, std::string, AdInfo>(&Self::OnInterstitialLoadedEvent));
  notices.OnAdLoadFailedEvent.Subscribe(this, Handler<Self, std::string, ErrorInfo>(&Self::OnInterstitialFailedEvent));
  notices.OnAdDisplayedEvent.Subscribe(this, Handler<Self, std::string, AdInfo>(&Self::OnInterstitialDisplayedEvent));
  notices.OnAdClickedEvent.Subscribe(this, Handler<Self, std::string, AdInfo>(&Self::OnInterstitialClickedEvent));
  notices.OnAdHiddenEvent.Subscribe(this, Handler<Self, std::string, AdInfo>(&Self::OnInterstitialDismissedEvent));
  notices.OnAdDisplayFailedEvent.Subscribe(
      this, Handler<Self, std::string, ErrorInfo, AdInfo>(&Self::OnInterstitialAdFailedToDisplayEvent));
  notices.OnAdRevenuePaidEvent.Subscribe(this,
                                         Handler<Self, std::string, AdInfo>(&Self::OnInterstitialAdRevenuePaidEvent));
  // Requested last, so the load notices already have their subscribers.
  LoadInterstitial();
}

bool InterstitialAd::IsAvailableInternal() {
  return AdResult == Ads::AdResult::Idle && CheckAllows() && NoTimeRestriction();
}

bool InterstitialAd::IsAvailable() {
  return IsAvailableInternal() && kits::ads::AdSdk::Instance().IsInterstitialReady(AdsId.value_or(""));
}

void InterstitialAd::LoadInterstitial() {
  if (AdsId) kits::ads::AdSdk::Instance().LoadInterstitial(*AdsId);
}

// A successful load ends the series of failures, so the next failure counts from zero again.
void InterstitialAd::OnInterstitialLoadedEvent(const std::string&, const AdInfo&) { RetryAttempt = 0; }

void InterstitialAd::OnInterstitialFailedEvent(const std::string&, const ErrorInfo&) {
  RetryWithBackOff(&InterstitialAd::Load);
}

void InterstitialAd::OnInterstitialDisplayedEvent(const std::string&, const AdInfo&) {
  TryRaiseOnAdShowed(kType, true);
}

void InterstitialAd::OnInterstitialClickedEvent(const std::string&, const AdInfo&) {
  // The display, click and revenue notices all make this call, so the show can be reported by
  // whichever arrives first.
  TryRaiseOnAdShowed(kType, true);
  MarkAsClicked();
}

void InterstitialAd::OnInterstitialDismissedEvent(const std::string&, const AdInfo&) {
  RunHiddenSequence(kType, &InterstitialAd::Load);
}

void InterstitialAd::OnInterstitialAdFailedToDisplayEvent(const std::string&, const ErrorInfo&, const AdInfo&) {
  RunDisplayFailed(kType, &InterstitialAd::Load);
}

void InterstitialAd::OnInterstitialAdRevenuePaidEvent(const std::string&, const AdInfo&) {
  TryRaiseOnAdShowed(kType, true);
  // Paid revenue stands in for a reward here: without a click the show ends as Watched, with one
  // as Clicked, and both lead to onSuccess.
  MarkAsRewarded();
}

}  // namespace Tamsel::Scripts::Ads
