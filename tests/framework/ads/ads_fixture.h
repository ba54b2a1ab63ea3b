#pragma once
// An ad manager over the stand-in SDK in scripted mode: the SDK raises nothing by itself, the
// tests queue its notices and deliver them. Background retries are recorded, not run, until a
// test runs them.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "framework/ads/ad_listener.h"
#include "framework/ads/ad_manager.h"
#include "framework/ads/banner_ad.h"
#include "framework/ads/interstitial_ad.h"
#include "framework/ads/reward_ad.h"
#include "kits/ads/ad_sdk.h"
#include "kits/ads/background_tasks.h"
#include "runtime_fixture.h"

namespace adstest {

using Tamsel::Scripts::Ads::AdManager;
using Tamsel::Scripts::Ads::AdResult;
using kits::ads::AdFormat;
using kits::ads::Notice;

inline const std::string kRewardId = "reward-android";
inline const std::string kInterstitialId = "interstitial-android";
inline const std::string kBannerId = "banner-android";

struct RecordedRetry {
  std::chrono::milliseconds delay;
  kits::ads::BackgroundTasks::Task task;
};

class AdsTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    kits::ads::SdkBehaviour scripted;
    scripted.automatic = false;
    Sdk().SetBehaviour(scripted);
    kits::ads::BackgroundTasks::Get().SetRunner(
        [this](std::chrono::milliseconds delay, kits::ads::BackgroundTasks::Task task) {
          retries.push_back({delay, std::move(task)});
        });
  }

  static kits::ads::AdSdk& Sdk() { return kits::ads::AdSdk::Instance(); }

  /// A manager with all three formats on and ids for both platforms; `configure` changes the
  /// scene data before the manager is created. Runs no frame.
  AdManager& MakeManager(const std::function<void(AdManager&)>& configure = {}) {
    engine::GameObject& object = Make("AdManager");
    object.SetActive(false);
    AdManager& manager = object.AddComponent<AdManager>();
    manager._sdkKey = "test-key";
    manager._interstitial = true;
    manager._interstitialAdIdAndroid = kInterstitialId;
    manager._interstitialAdIdIOS = "interstitial-ios";
    manager._rewards = true;
    manager._rewardsAdIdAndroid = kRewardId;
    manager._rewardsAdIdIOS = "reward-ios";
    manager._banner = true;
    manager._bannerAdIdAndroid = kBannerId;
    manager._bannerAdIdIOS = "banner-ios";
    if (configure) configure(manager);
    object.SetActive(true);
    return manager;
  }

  /// A manager whose formats are initialised (no consent flow, the SDK reported ready).
  AdManager& MakeReadyManager(const std::function<void(AdManager&)>& configure = {}) {
    AdManager& manager = MakeManager(configure);
    Sdk().NotifyInitialized(kits::ads::ConsentDialogState::DoesNotApply);
    Sdk().DeliverNotices();
    return manager;
  }

  /// Queues the notices and delivers them at once.
  static void Deliver(AdFormat format, std::initializer_list<Notice> notices, const std::string& id) {
    for (Notice n : notices) Sdk().Notify(format, n, id);
    Sdk().DeliverNotices();
  }

  /// Runs every recorded retry task (on this thread) and forgets them.
  void RunRetries() {
    auto taken = std::move(retries);
    retries.clear();
    for (auto& r : taken) r.task();
  }

  std::vector<RecordedRetry> retries;
};

}  // namespace adstest
