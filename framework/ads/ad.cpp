/*
 * Turns the notices about one ad into AdResult transitions and closes each show in a fixed order.
 * TryRaiseOnAdShowed opens the state, MarkAsRewarded and MarkAsClicked refine it, and
 * RunHiddenSequence or RunDisplayFailed settles it, raises the events and loads again. Failed
 * loads take a separate path, through a background wait and back to the main thread's queue.
 */
#include "framework/ads/ad.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "framework/ads/ad_manager.h"
#include "kits/ads/background_tasks.h"

namespace Tamsel::Scripts::Ads {

const char* ToString(AdResult result) {
  switch (result) {
    case AdResult::Idle: return "Idle";
    case AdResult::Launch: return "Launch";
    case AdResult::Displayed: return "Displayed";
    case AdResult::FailedToDisplay: return "FailedToDisplay";
    case AdResult::Clicked: return "Clicked";
    case AdResult::ClickedAndCancel: return "ClickedAndCancel";
    case AdResult::Watched: return "Watched";
    case AdResult::Canceled: return "Canceled";
    case AdResult::ClickedWithoutReward: return "ClickedWithoutReward";
  }
  return "(unknown AdResult)";
}

Ad::Ad(AdManager& manager) : ADManager(&manager) {}

void Ad::SetParametres(std::string adsId, std::function<bool()> canShowAd) {
  AdsId = std::move(adsId);
  CanShowAd = std::move(canShowAd);
}

bool Ad::NoTimeRestriction() const {
  const AdManager* manager = ADManager.Get();
  if (manager == nullptr) return true;  // no manager left to space the ads
  // With a last show at 100 and a delay of 30, this is false at 129 and true from 130.
  return manager->UnscaledTime >= manager->LastAdShowedAt + manager->DelayBetweenAds;
}

void Ad::RaiseOnComplete() {
  OnComplete.Invoke(AdResult);
  // Reset only after the handlers have run, so State() still gives the final result while they do.
  AdResult = Ads::AdResult::Idle;
  if (AdManager* manager = ADManager.Get()) manager->LastAdShowedAt = manager->UnscaledTime;
}

void Ad::RaiseOnWatched(const WatchedAdCallback& callback) { OnWatchedAd.Invoke(callback); }

std::string Ad::GetAdStatus() const {
  switch (AdResult) {
    case Ads::AdResult::Clicked: return "clicked";
    case Ads::AdResult::ClickedAndCancel: return "clicked_and_cancel";
    case Ads::AdResult::Watched: return "watched";
    case Ads::AdResult::Canceled: return "canceled";
    // A show has to be dismissed or finished before its status is asked for; Displayed and Idle,
    // for example, throw.
    default: throw std::out_of_range(std::string("no ad status for the state ") + ToString(AdResult));
  }
}

void Ad::TryRaiseOnAdShowed(AdsManage::AdType, bool success) {
  if (!success) {
    AdResult = Ads::AdResult::FailedToDisplay;
    return;
  }
  // Later states stay as they are, so a repeated call cannot undo a click or a reward.
  if (AdResult == Ads::AdResult::Idle || AdResult == Ads::AdResult::Launch) AdResult = Ads::AdResult::Displayed;
}

void Ad::RaiseStartAd(AdsManage::AdType adType, const std::string& placement, bool isAvailable) {
  OnShowAd.Invoke(adType, placement, isAvailable);
  if (isAvailable) OnAdStart.Invoke(adType, true);
}

// Reward and click may come in either order: Displayed, Watched, Clicked or Displayed,
// ClickedWithoutReward, Clicked.
void Ad::MarkAsRewarded() {
  if (AdResult == Ads::AdResult::Displayed)
    AdResult = Ads::AdResult::Watched;
  else if (AdResult == Ads::AdResult::ClickedWithoutReward)
    AdResult = Ads::AdResult::Clicked;
}

void Ad::MarkAsClicked() {
  if (AdResult == Ads::AdResult::Displayed)
    AdResult = Ads::AdResult::ClickedWithoutReward;
  else if (AdResult == Ads::AdResult::Watched)
    AdResult = Ads::AdResult::Clicked;
}

// Watched and Clicked already count as final, so dismissal leaves them alone.
void Ad::TryMarkAsDismissed() {
  if (AdResult == Ads::AdResult::Displayed)
    AdResult = Ads::AdResult::Canceled;
  else if (AdResult == Ads::AdResult::ClickedWithoutReward)
    AdResult = Ads::AdResult::ClickedAndCancel;
}

void Ad::RetryWithBackOff(LoadFunction load) {
  ++RetryAttempt;
  // The third failure in a row waits 8 ms, the sixth and later ones 64 ms.
  const double delay = std::pow(2.0, std::min(6, RetryAttempt));
  // The task only appends to the queue; the load itself runs on the main thread. Both ends are
  // held weakly: a run that has ended, or a format that was replaced, drops the retry.
  std::weak_ptr<ActionQueue> queue = AdManager::ActionsToDoForBackground();
  // Needs a shared_ptr owner; without one the weak pointer is empty and the retry does nothing.
  std::weak_ptr<Ad> weak = weak_from_this();
  kits::ads::BackgroundTasks::Get().RunAfter(std::chrono::milliseconds(static_cast<int64_t>(delay)), [queue, weak, load] {
    if (auto actions = queue.lock())
      actions->Enqueue([weak, load] {
        if (auto self = weak.lock()) load(*self);
      });
  });
}

void Ad::RunHiddenSequence(AdsManage::AdType adType, LoadFunction load) {
  // Covers a hidden notice with no display notice before it: Idle becomes Displayed, then
  // Canceled, which has a status.
  TryRaiseOnAdShowed(adType, true);
  TryMarkAsDismissed();
  WatchedAdCallback callback;
  callback.AdType = adType;
  // Must come before RaiseOnComplete, which returns the state to Idle, where GetAdStatus throws.
  callback.WatchStatus = GetAdStatus();
  RaiseOnWatched(callback);
  RaiseOnComplete();
  load(*this);
}

void Ad::RunDisplayFailed(AdsManage::AdType adType, LoadFunction load) {
  TryRaiseOnAdShowed(adType, false);
  RaiseOnComplete();
  load(*this);
}

}  // namespace Tamsel::Scripts::Ads
