/*
 * Runs rewarded shows through the ad SDK. Control leaves through TryShow and returns as SDK
 * notices, which the handlers turn into steps of the Ad base. The state they share must be Idle
 * before a show can start, so shows of this format never overlap.
 */
#include "framework/ads/reward_ad.h"

#include "framework/ads/ad_listener.h"

namespace Tamsel::Scripts::Ads {

namespace {
constexpr AdsManage::AdType kType = AdsManage::AdType::Reward;
using kits::ads::AdInfo;
using kits::ads::ErrorInfo;
}  // namespace

bool RewardAd::TryShow(const std::string& placement, std::shared_ptr<AdListener>& adListener) {
  adListener.reset();
  // A show in progress or a refusing check ends here without an event; only a missing ad is worth
  // reporting.
  if (!IsAvailableInternal()) return false;
  auto& sdk = kits::ads::AdSdk::Instance();
  if (!IsAvailable()) {
    if (!sdk.IsRewardedAdReady(AdsId.value_or(""))) RaiseStartAd(kType, placement, false);
    return false;
  }
  // The state and the listener are set up before the SDK is called, so a notice that arrives
  // during ShowRewardedAd meets a show already in Launch with its listener subscribed.
  AdResult = Ads::AdResult::Launch;
  adListener = AdListener::Create(std::static_pointer_cast<Ad>(shared_from_this()));
  RaiseStartAd(kType, placement, true);
  sdk.ShowRewardedAd(*AdsId);
  return true;
}

void RewardAd::Initialize() {
  // A second pass would subscribe the handlers again and request another load.
  if (_initialized) return;
  _initialized = true;
  auto& notices = kits::ads::AdSdk::Instance().Rewarded;
  notices.OnAdLoadedEvent.Subscribe(this, Handler<RewardAd, std::string, AdInfo>(&RewardAd::OnRewardedAdLoadedEvent));
  notices.OnAdHiddenEvent.Subscribe(this, Handler<RewardAd, std::string, AdInfo>(&RewardAd::OnRewardedAdDismissedEvent));
  notices.OnAdDisplayedEvent.Subscribe(this,
                                       Handler<RewardAd, std::string, AdInfo>(&RewardAd::OnRewardedAdDisplayedEvent));
  notices.OnAdClickedEvent.Subscribe(this, Handler<RewardAd, std::string, AdInfo>(&RewardAd::OnRewardedAdClickedEvent));
  // Despite the handler's name, it is bound to the reward notice, so revenue alone does not count
  // as a reward.
  notices.OnAdReceivedRewardEvent.Subscribe(
      this, Handler<RewardAd, std::string, kits::ads::Reward, AdInfo>(&RewardAd::OnRewardedAdRevenuePaidEvent));
  notices.OnAdDisplayFailedEvent.Subscribe(
      this, Handler<RewardAd, std::string, ErrorInfo, AdInfo>(&RewardAd::OnRewardedAdFailedToDisplayEvent));
  notices.OnAdLoadFailedEvent.Subscribe(this,
                                        Handler<RewardAd, std::string, ErrorInfo>(&RewardAd::OnRewardedAdFailedEvent));
  LoadRewardedAd();
}

bool RewardAd::IsAvailableInternal() { return AdResult == Ads::AdResult::Idle && CheckAllows(); }

bool RewardAd::IsAvailable() {
  // The id is optional, and dereferencing an empty optional is undefined, hence value_or.
  return IsAvailableInternal() && kits::ads::AdSdk::Instance().IsRewardedAdReady(AdsId.value_or(""));
}

void RewardAd::LoadRewardedAd() {
  if (AdsId) kits::ads::AdSdk::Instance().LoadRewardedAd(*AdsId);
}

void RewardAd::OnRewardedAdLoadedEvent(const std::string&, const AdInfo&) { RetryAttempt = 0; }

void RewardAd::OnRewardedAdFailedEvent(const std::string&, const ErrorInfo&) { RetryWithBackOff(&RewardAd::Load); }

void RewardAd::OnRewardedAdDisplayedEvent(const std::string&, const AdInfo&) { TryRaiseOnAdShowed(kType, true); }

void RewardAd::OnRewardedAdClickedEvent(const std::string&, const AdInfo&) {
  TryRaiseOnAdShowed(kType, true);
  MarkAsClicked();
}

void RewardAd::OnRewardedAdRevenuePaidEvent(const std::string&, const kits::ads::Reward&, const AdInfo&) {
  TryRaiseOnAdShowed(kType, true);
  // A reward without a click ends as Watched, and with one as Clicked. A click alone becomes
  // ClickedAndCancel when the ad is hidden, and the listener then runs onCancel.
  MarkAsRewarded();
}

void RewardAd::OnRewardedAdFailedToDisplayEvent(const std::string&, const ErrorInfo&, const AdInfo&) {
  RunDisplayFailed(kType, &RewardAd::Load);
}

void RewardAd::OnRewardedAdDismissedEvent(const std::string&, const AdInfo&) {
  RunHiddenSequence(kType, &RewardAd::Load);
}

}  // namespace Tamsel::Scripts::Ads
