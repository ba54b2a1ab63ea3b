// The rewarded and interstitial formats: the outcome of each notice sequence, show refusals,
// the interstitials' spacing, and the load retries' back-off.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ads_fixture.h"
#include "engine/core/runtime.h"

namespace {

using namespace adstest;
using Tamsel::Scripts::Ads::Ad;
using Tamsel::Scripts::Ads::AdListener;
using Tamsel::Scripts::Ads::WatchedAdCallback;

/// One format under test, reached the same way for both kinds.
struct Format {
  AdFormat kit;
  AdsManage::AdType type;
  Notice paid;  // what marks the show as earned: the reward or the revenue notice
  const char* name;

  // Looks the format up afresh on each call because a later manager replaces the format objects. A
  // manager has to exist before this is called.
  Ad& Get() const {
    if (kit == AdFormat::Rewarded) return *AdManager::RewardAd();
    return *AdManager::InterstitialAd();
  }
  const std::string& Id() const { return kit == AdFormat::Rewarded ? kRewardId : kInterstitialId; }
  // Uses a fixed placement per format; `AShowThatStartsReportsItAndAsksTheSdk` expects the same
  // two names in the reports.
  bool TryShow(std::shared_ptr<AdListener>& listener) const {
    if (kit == AdFormat::Rewarded) return AdManager::RewardAd()->TryShow("x2_on_win", listener);
    return AdManager::InterstitialAd()->TryShow("level_end", listener);
  }
  std::string LoadCall() const { return kit == AdFormat::Rewarded ? "LoadRewardedAd" : "LoadInterstitial"; }
  std::string ShowCall() const { return kit == AdFormat::Rewarded ? "ShowRewardedAd" : "ShowInterstitial"; }
};

// GoogleTest finds this overload by argument type and prints the name in failure messages in place
// of the raw bytes.
void PrintTo(const Format& f, std::ostream* out) { *out << f.name; }

const Format kReward{AdFormat::Rewarded, AdsManage::AdType::Reward, Notice::ReceivedReward, "Reward"};
// An interstitial has no reward notice, so its revenue notice takes that role in the outcome
// table.
const Format kInterstitial{AdFormat::Interstitial, AdsManage::AdType::Interstitial, Notice::RevenuePaid, "Interstitial"};

/// Records what a format reports.
struct Reports {
  std::vector<AdResult> completed;
  std::vector<std::string> watched;
  std::vector<std::string> shows;  // "placement available"
  std::vector<AdsManage::AdType> starts;
  std::vector<std::string> order;  // "watched" and "complete", as they came
  // The callbacks capture `this`, so this object must stay at the same address, and alive, for as
  // long as the ad can still report.
  void Attach(Ad& ad) {
    ad.OnComplete.Subscribe(this, [this](AdResult r) {
      completed.push_back(r);
      order.emplace_back("complete");
    });
    ad.OnWatchedAd.Subscribe(this, [this](WatchedAdCallback c) {
      watched.push_back(c.WatchStatus);
      order.emplace_back("watched");
    });
    ad.OnShowAd.Subscribe(this, [this](AdsManage::AdType, std::string placement, bool available) {
      shows.push_back(placement + (available ? " available" : " not available"));
    });
    ad.OnAdStart.Subscribe(this, [this](AdsManage::AdType type, bool) { starts.push_back(type); });
  }
  // Assigning in place empties the lists but keeps the address, so the subscriptions made in
  // `Attach` go on working.
  void Clear() { *this = Reports(); }
};

class FormatTest : public AdsTest, public ::testing::WithParamInterface<Format> {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    manager = &MakeReadyManager();
    // Comes after the manager is made, because the format to subscribe to is reached through it.
    reports.Attach(F().Get());
  }
  const Format& F() const { return GetParam(); }
  /// Makes an ad ready and starts a show.
  std::shared_ptr<AdListener> Show() {
    Deliver(F().kit, {Notice::Loaded}, F().Id());
    std::shared_ptr<AdListener> listener;
    // An ASSERT can't be used in a function that returns a value, so a refused show still returns
    // the listener, and callers check it for null.
    EXPECT_TRUE(F().TryShow(listener));
    return listener;
  }
  AdManager* manager = nullptr;
  Reports reports;
};

// --- Outcomes -------------------------------------------------------------------------------

struct Outcome {
  const char* name;
  std::vector<Notice> notices;  // `Paid` stands for the format's reward or revenue notice
  AdResult result;
  const char* status;  // nullptr: no OnWatchedAd
};

constexpr Notice D = Notice::Displayed, C = Notice::Clicked, H = Notice::Hidden, Fail = Notice::DisplayFailed;
constexpr Notice Paid = Notice::ReceivedReward;  // replaced per format

// The table fixes how notices combine. A display failure overrides whatever came before it and
// reports no watch status. Otherwise the show ends at Hidden: paid and clicked gives `Clicked` in
// either order, paid alone `Watched`, a click alone `ClickedAndCancel`, and neither `Canceled`.
// Displayed is not required for any of these.
const Outcome kOutcomes[] = {
    {"DisplayedPaidHidden", {D, Paid, H}, AdResult::Watched, "watched"},
    {"DisplayedClickedHidden", {D, C, H}, AdResult::ClickedAndCancel, "clicked_and_cancel"},
    {"DisplayedClickedPaidHidden", {D, C, Paid, H}, AdResult::Clicked, "clicked"},
    {"DisplayedPaidClickedHidden", {D, Paid, C, H}, AdResult::Clicked, "clicked"},
    {"DisplayedHidden", {D, H}, AdResult::Canceled, "canceled"},
    {"HiddenAtOnce", {H}, AdResult::Canceled, "canceled"},
    {"PaidWithoutDisplayHidden", {Paid, H}, AdResult::Watched, "watched"},
    {"DisplayFailed", {Fail}, AdResult::FailedToDisplay, nullptr},
    {"DisplayedThenDisplayFailed", {D, C, Fail}, AdResult::FailedToDisplay, nullptr},
};

class OutcomeTest : public FormatTest {};

TEST_P(OutcomeTest, EverySequenceEndsInOneOutcomeAndBackAtIdle) {
  for (const Outcome& o : kOutcomes) {
    SCOPED_TRACE(o.name);
    reports.Clear();
    // Counted anew in each pass, since earlier passes have already added their own loads.
    const int loadsBefore = Sdk().CountCalls(F().LoadCall());
    auto listener = Show();
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(F().Get().State(), AdResult::Launch);
    // A copy, because the shared table must keep its placeholder for the other format's run.
    std::vector<Notice> notices = o.notices;
    for (Notice& n : notices)
      if (n == Paid) n = F().paid;
    for (Notice n : notices) Sdk().Notify(F().kit, n, F().Id());
    // An impossible time, so the check further down can tell that the end of the show wrote a new
    // stamp.
    manager->LastAdShowedAt = -1.0f;
    // Hands over the queued notices without running a frame. `UnscaledTime` therefore still holds
    // the value from the manager's last update, which is what the stamp is compared with.
    Sdk().DeliverNotices();

    EXPECT_EQ(reports.completed, std::vector<AdResult>{o.result});
    if (o.status != nullptr) {
      EXPECT_EQ(reports.watched, std::vector<std::string>{o.status});
      EXPECT_EQ(reports.order, (std::vector<std::string>{"watched", "complete"})) << "the watch is told first";
    } else {
      EXPECT_TRUE(reports.watched.empty());
    }
    EXPECT_EQ(F().Get().State(), AdResult::Idle);
    EXPECT_TRUE(listener->IsComplete);
    EXPECT_EQ(listener->AdResult, o.result);
    EXPECT_EQ(manager->LastAdShowedAt, manager->UnscaledTime) << "stamped with the manager's time of its last update";
    EXPECT_EQ(Sdk().CountCalls(F().LoadCall()), loadsBefore + 1) << "the next load is asked for at once";
    Frames(1);
    // Each pass leaves a fresh stamp, and the 30-second spacing would refuse an interstitial in
    // the next pass.
    manager->LastAdShowedAt = -2147483648.0f;  // let the next interstitial through
  }
}

TEST_P(FormatTest, AShowThatStartsReportsItAndAsksTheSdk) {
  auto listener = Show();
  ASSERT_NE(listener, nullptr);
  EXPECT_FALSE(listener->IsComplete);
  const std::string placement = F().kit == AdFormat::Rewarded ? "x2_on_win" : "level_end";
  EXPECT_EQ(reports.shows, std::vector<std::string>{placement + " available"});
  EXPECT_EQ(reports.starts, std::vector<AdsManage::AdType>{F().type});
  EXPECT_EQ(Sdk().CountCalls(F().ShowCall()), 1);
}

TEST_P(FormatTest, ASecondShowWhileOneRunsIsRefusedSilently) {
  auto first = Show();
  // Another ad is made ready, so the running show is the one reason left for a refusal.
  Deliver(F().kit, {Notice::Loaded}, F().Id());
  reports.Clear();
  // Starts out non-null to show that a refusal resets the caller's pointer. `first` keeps its own
  // reference.
  std::shared_ptr<AdListener> second = first;
  EXPECT_FALSE(F().TryShow(second));
  EXPECT_EQ(second, nullptr) << "the listener is cleared";
  EXPECT_TRUE(reports.shows.empty());
  EXPECT_TRUE(reports.starts.empty());
  EXPECT_EQ(Sdk().CountCalls(F().ShowCall()), 1);
}

TEST_P(FormatTest, NoAdReadyIsReportedAsNotAvailable) {
  std::shared_ptr<AdListener> listener;
  // No Loaded notice was delivered. Unlike the refusal during a running show, this one is reported
  // to `OnShowAd`, so a missing ad can be told from a busy format.
  EXPECT_FALSE(F().TryShow(listener));
  EXPECT_EQ(listener, nullptr);
  ASSERT_EQ(reports.shows.size(), 1u);
  EXPECT_NE(reports.shows[0].find("not available"), std::string::npos);
  EXPECT_TRUE(reports.starts.empty()) << "OnAdStart only for a show that starts";
  EXPECT_EQ(F().Get().State(), AdResult::Idle);
}

TEST_P(FormatTest, ANoticeOutsideAShowMovesToDisplayedAndBlocksShowsUntilHidden) {
  Deliver(F().kit, {Notice::Loaded, Notice::Clicked}, F().Id());
  // A click alone moves the state away from Idle, even with no show started. An ad is loaded, so
  // the refusal that follows comes from the state and raises no event.
  EXPECT_EQ(F().Get().State(), AdResult::ClickedWithoutReward);
  std::shared_ptr<AdListener> listener;
  EXPECT_FALSE(F().TryShow(listener));
  EXPECT_TRUE(reports.shows.empty());
  Deliver(F().kit, {Notice::Hidden}, F().Id());
  // Hidden closes the stray sequence by the same rule as a real show: a click without payment.
  EXPECT_EQ(reports.completed, std::vector<AdResult>{AdResult::ClickedAndCancel});
  EXPECT_EQ(F().Get().State(), AdResult::Idle);
}

// --- Retries --------------------------------------------------------------------------------

std::vector<int64_t> Delays(const std::vector<RecordedRetry>& retries) {
  std::vector<int64_t> out;
  for (const auto& r : retries) out.push_back(r.delay.count());
  return out;
}

TEST_P(FormatTest, LoadFailuresRetryAfterTwoToSixtyFourMillisecondsAndASuccessResets) {
  const int loadsBefore = Sdk().CountCalls(F().LoadCall());
  std::vector<int64_t> delays;
  for (int failure = 0; failure < 7; ++failure) {
    Deliver(F().kit, {Notice::LoadFailed}, F().Id());
    // The fixture records background waits here and does not sleep. `RunRetries` has to leave the
    // list empty for this count to hold on the next failure.
    ASSERT_EQ(retries.size(), 1u) << "one background wait per failure";
    delays.push_back(retries[0].delay.count());
    RunRetries();
    // The load count must stay put until a frame runs: the background task does not call the SDK
    // itself, and the load happens in the manager's update.
    EXPECT_EQ(Sdk().CountCalls(F().LoadCall()), loadsBefore + failure) << "the task only queues the load";
    Frames(1);
    EXPECT_EQ(Sdk().CountCalls(F().LoadCall()), loadsBefore + failure + 1) << "the manager's update loads";
  }
  // The delay doubles with each failure and stops at 64, while `RetryAttempt` keeps counting: the
  // seventh failure still waits 64.
  EXPECT_EQ(delays, (std::vector<int64_t>{2, 4, 8, 16, 32, 64, 64}));
  EXPECT_EQ(F().Get().RetryAttempt, 7);

  // Loaded sets the count back to 0, so the failure right after it is a first failure again and
  // waits 2.
  Deliver(F().kit, {Notice::Loaded, Notice::LoadFailed}, F().Id());
  EXPECT_EQ(Delays(retries), std::vector<int64_t>{2});
  EXPECT_EQ(F().Get().RetryAttempt, 1);
}

TEST_P(FormatTest, ARetryForAFormatThatWasReplacedOrARunThatEndedIsDropped) {
  Deliver(F().kit, {Notice::LoadFailed}, F().Id());
  ASSERT_EQ(retries.size(), 1u);
  // A later manager replaces the formats; the old format's retry loads nothing.
  MakeManager();
  // Counted after the new manager exists, so loads made while setting it up don't blur the result.
  const int loads = Sdk().CountCalls(F().LoadCall());
  RunRetries();
  Frames(1);
  EXPECT_EQ(Sdk().CountCalls(F().LoadCall()), loads);
}

TEST_P(FormatTest, ADisplayFailureDoesNotTouchTheRetryCount) {
  Show();
  // The load asked for behind the shown ad fails once.
  Deliver(F().kit, {Notice::LoadFailed}, F().Id());
  ASSERT_EQ(F().Get().RetryAttempt, 1);
  Deliver(F().kit, {Notice::DisplayFailed}, F().Id());
  EXPECT_EQ(F().Get().RetryAttempt, 1);
  // The single entry is the wait from the failed load above.
  EXPECT_EQ(retries.size(), 1u) << "a display failure loads again at once, without a wait";
}

TEST_P(FormatTest, ARealBackgroundRetryReachesTheMainThread) {
  // An empty runner replaces the recording one, so the wait happens on real background execution.
  kits::ads::BackgroundTasks::Get().SetRunner({});
  const int loads = Sdk().CountCalls(F().LoadCall());
  Deliver(F().kit, {Notice::LoadFailed}, F().Id());
  // The task waits 2 ms of real time; frames run meanwhile.
  for (int i = 0; i < 5000 && Sdk().CountCalls(F().LoadCall()) == loads; ++i) {
    // Up to 5000 passes of at least a millisecond give a slow machine some five seconds, and the
    // loop ends as soon as the load shows up. Frames must keep running, since the load is made
    // from the manager's update.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Frames(1);
  }
  EXPECT_EQ(Sdk().CountCalls(F().LoadCall()), loads + 1);
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatTest, ::testing::Values(kReward, kInterstitial),
                         [](const auto& info) { return std::string(info.param.name); });
// A derived suite does not inherit the instantiation of its base, so `OutcomeTest` needs its own.
INSTANTIATE_TEST_SUITE_P(Formats, OutcomeTest, ::testing::Values(kReward, kInterstitial),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The interstitials' spacing -------------------------------------------------------------

TEST_F(AdsTest, InterstitialsWaitTheDelayAfterAnyShowAndRewardedAdsDoNot) {
  AdManager& manager = MakeReadyManager();
  Frames(1);
  Deliver(AdFormat::Interstitial, {Notice::Loaded}, kInterstitialId);
  Deliver(AdFormat::Rewarded, {Notice::Loaded}, kRewardId);
  std::shared_ptr<AdListener> listener;
  ASSERT_TRUE(AdManager::InterstitialAd()->TryShow("start", listener)) << "the first one of a run is never too early";
  Deliver(AdFormat::Interstitial, {Notice::Displayed, Notice::Hidden}, kInterstitialId);
  const float shownAt = manager.LastAdShowedAt;
  EXPECT_EQ(shownAt, manager.UnscaledTime);
  // Keeps an ad ready, so that the refusals below can come from the spacing and not from a missing
  // ad.
  Deliver(AdFormat::Interstitial, {Notice::Loaded}, kInterstitialId);

  int interstitialAttempts = 0;
  // Subscribed after the first show, so that show is not counted.
  AdManager::InterstitialAd()->OnShowAd.Subscribe(this, [&](AdsManage::AdType, std::string, bool) {
    ++interstitialAttempts;
  });
  // 29 seconds of frames, one short of the required 30.
  Frames(29 * 60);
  EXPECT_FALSE(AdManager::InterstitialAd()->TryShow("early", listener));
  EXPECT_EQ(interstitialAttempts, 0) << "refused without an event";
  EXPECT_TRUE(AdManager::RewardAd()->TryShow("x2_on_win", listener)) << "rewarded ads are not spaced";
  Deliver(AdFormat::Rewarded, {Notice::Displayed, Notice::ReceivedReward, Notice::Hidden}, kRewardId);

  // The rewarded show's end counts too: 30 s from there.
  const float rewardEnded = manager.LastAdShowedAt;
  EXPECT_GT(rewardEnded, shownAt);
  while (manager.UnscaledTime < rewardEnded + 30.0f - 0.05f) Frames(1);
  // The loop stops within the last 0.05 s before the limit. This is roughly 59 s after the first
  // interstitial, so a refusal here proves that the rewarded show restarted the wait.
  EXPECT_FALSE(AdManager::InterstitialAd()->TryShow("early", listener));
  // Five frames are about 0.083 s, enough to cross the remaining 0.05 s with room for rounding.
  Frames(5);
  EXPECT_TRUE(AdManager::InterstitialAd()->TryShow("later", listener));
  // Just the allowed attempt raised an event; neither early one did.
  EXPECT_EQ(interstitialAttempts, 1);
}

}  // namespace
