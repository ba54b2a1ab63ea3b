/*
 * Lets callers wait for the end of one ad show. Create subscribes to the ad's OnComplete, Complete
 * stores the result and sets IsComplete, and a routine queued with the manager polls that flag and
 * then picks a callback.
 */
#include "framework/ads/ad_listener.h"

#include <utility>

#include "framework/ads/ad.h"
#include "framework/ads/ad_manager.h"

namespace Tamsel::Scripts::Ads {

std::shared_ptr<AdListener> AdListener::Create(const std::shared_ptr<Ad>& adInstance) {
  std::shared_ptr<AdListener> listener(new AdListener(adInstance));
  // The subscription keeps the listener alive until the show ends, whoever else holds it.
  adInstance->OnComplete.Subscribe(listener.get(), [listener](Ads::AdResult result) { listener->Complete(result); });
  return listener;
}

void AdListener::Complete(Ads::AdResult adResult) {
  AdResult = adResult;
  IsComplete = true;
  // Kept last, because dropping the subscription may release the last reference to this listener.
  if (auto ad = _adInstance.lock()) ad->OnComplete.Unsubscribe(this);
}

void AdListener::OnComplete(std::function<void()> onSuccess, std::function<void()> onCancel) {
  AdManager::RoutinesToDo().push_back(OnCompleteRoutine(shared_from_this(), std::move(onSuccess), std::move(onCancel)));
}

// Taking self by value keeps the listener alive in the coroutine frame while it is suspended.
engine::Routine AdListener::WaitForComplete(std::shared_ptr<AdListener> self) {
  while (!self->IsComplete) co_await engine::EndOfFrame();
}

engine::Routine AdListener::OnCompleteRoutine(std::shared_ptr<AdListener> self, std::function<void()> onSuccess,
                                              std::function<void()> onCancel) {
  co_await WaitForComplete(self);
  // Canceled, ClickedAndCancel and FailedToDisplay all lead to onCancel; either callback may be
  // empty.
  if (self->AdResult == Ads::AdResult::Clicked || self->AdResult == Ads::AdResult::Watched) {
    if (onSuccess) onSuccess();
  } else if (onCancel) {
    onCancel();
  }
}

}  // namespace Tamsel::Scripts::Ads
