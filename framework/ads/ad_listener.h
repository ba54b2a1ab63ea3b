#pragma once
// The one-shot handle on one ad show: a format's TryShow makes it when a show starts, it
// records the show's final state, and OnComplete runs exactly one of two callbacks, on the main
// thread, once the show has ended: onSuccess for Watched or Clicked (the reward, or the revenue,
// came), onCancel for every other outcome.
//
// Shared: whoever got it from TryShow holds it, and so do the format's OnComplete subscription
// (until the show ends) and every waiting routine, so dropping it early loses nothing. There is
// no time limit: a show that never ends keeps the routine waiting, and neither callback runs.

#include <functional>
#include <memory>

#include "engine/core/routine.h"
#include "framework/ads/ad_result.h"

namespace Tamsel::Scripts::Ads {

class Ad;

class AdListener : public std::enable_shared_from_this<AdListener> {
 public:
  /// A listener subscribed to `adInstance`'s OnComplete. Made by TryShow, after the format's
  /// state became Launch.
  static std::shared_ptr<AdListener> Create(const std::shared_ptr<Ad>& adInstance);

  /// The outcome, once known.
  Ads::AdResult AdResult = Ads::AdResult::Idle;
  bool IsComplete = false;

  /// Queues the wait for the outcome under the ad manager (it starts in the manager's next
  /// frame update) and returns at once. Each call runs its own callbacks once.
  void OnComplete(std::function<void()> onSuccess, std::function<void()> onCancel);

 private:
  explicit AdListener(std::weak_ptr<Ad> adInstance) : _adInstance(std::move(adInstance)) {}
  /// The OnComplete subscriber: records the first completion and unsubscribes.
  void Complete(Ads::AdResult adResult);
  /// Ends as soon as IsComplete: tests it at once, then at the end of every frame.
  static engine::Routine WaitForComplete(std::shared_ptr<AdListener> self);
  static engine::Routine OnCompleteRoutine(std::shared_ptr<AdListener> self, std::function<void()> onSuccess,
                                           std::function<void()> onCancel);

  const std::weak_ptr<Ad> _adInstance;
};

}  // namespace Tamsel::Scripts::Ads
