// The stand-in ad SDK: initialisation, fills, shows and their notices in time and order, and
// its delivery on the main thread.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kits/ads/ad_sdk.h"
#include "runtime_fixture.h"

namespace {

using kits::ads::AdFormat;
using kits::ads::AdInfo;
using kits::ads::AdSdk;
using kits::ads::ConsentDialogState;
using kits::ads::ErrorInfo;
using kits::ads::FormatNotices;
using kits::ads::Notice;

// Used for both formats, so a notice or ready flag that lands under the wrong format shows up
// instead of being hidden by a different unit name.
const std::string kId = "unit-1";

/// Every notice of one format as "Name <frame>".
struct NoticeLog {
  std::vector<std::string> lines;
  // The handlers hold a pointer to this log, so it must stay where it is and outlive any notice
  // the SDK can still raise.
  void Attach(FormatNotices& n) {
    auto add = [this](const char* name) {
      // Takes whatever arguments an event passes and ignores them, so one helper serves events
      // with different signatures. The frame number is read when the notice arrives, not when the
      // handler is attached.
      return [this, name](auto&&...) { lines.push_back(std::string(name) + " " + std::to_string(engine::Time::FrameCount())); };
    };
    n.OnAdLoadedEvent.Subscribe(this, add("Loaded"));
    n.OnAdLoadFailedEvent.Subscribe(this, add("LoadFailed"));
    n.OnAdDisplayedEvent.Subscribe(this, add("Displayed"));
    n.OnAdClickedEvent.Subscribe(this, add("Clicked"));
    n.OnAdReceivedRewardEvent.Subscribe(this, add("Reward"));
    n.OnAdRevenuePaidEvent.Subscribe(this, add("Revenue"));
    n.OnAdDisplayFailedEvent.Subscribe(this, add("DisplayFailed"));
    n.OnAdHiddenEvent.Subscribe(this, add("Hidden"));
  }
};

class AdSdkTest : public testsupport::RuntimeTest {
 protected:
  // The times turn into frame numbers in the tests at 60 frames a second: a load of 0.5 s reports
  // at frame 30, and a view of 2.0 s ends at frame 120.
  void SetUp() override {
    RuntimeTest::SetUp();
    kits::ads::SdkBehaviour b;
    b.loadSeconds = 0.5;
    b.watchSeconds = 2.0;
    Sdk().SetBehaviour(b);
    rewarded.Attach(Sdk().Rewarded);
    interstitial.Attach(Sdk().Interstitial);
  }
  // Asks for the instance at each use, so no test keeps a reference across a Restart().
  static AdSdk& Sdk() { return AdSdk::Instance(); }
  // Edits a copy of the current behaviour and sets it as a whole, so settings the edit does not
  // touch keep their values.
  void Change(const std::function<void(kits::ads::SdkBehaviour&)>& edit) {
    kits::ads::SdkBehaviour b = Sdk().Behaviour();
    edit(b);
    Sdk().SetBehaviour(b);
  }
  NoticeLog rewarded, interstitial;
};

TEST_F(AdSdkTest, WithoutAKeyTheSdkNeverBecomesReadyAndSaysSoWithoutValues) {
  testsupport::LogCapture log;
  int ready = 0;
  Sdk().OnSdkInitializedEvent.Subscribe(this, [&](kits::ads::SdkConfiguration) { ++ready; });
  Sdk().InitializeSdk();
  // A full second, so that a late notice would still be caught.
  Frames(60);
  EXPECT_EQ(ready, 0);
  EXPECT_FALSE(Sdk().IsInitialized());
  EXPECT_EQ(log.Count("no SDK key"), 1);
}

TEST_F(AdSdkTest, InitialisationReportsTheConfiguredConsentStateOnAFrameAndKeepsTheKeyOutOfTheRecord) {
  testsupport::LogCapture log;
  Change([](auto& b) {
    b.consentDialogState = ConsentDialogState::Applies;
    // Half a second is 30 frames: nothing may be reported after 29, and the report must be there
    // after 31.
    b.initializeSeconds = 0.5;
  });
  std::vector<ConsentDialogState> states;
  // Collecting the states in a list also shows that the event is raised once and not repeated.
  Sdk().OnSdkInitializedEvent.Subscribe(this, [&](kits::ads::SdkConfiguration c) { states.push_back(c.ConsentDialogState); });
  Sdk().SetSdkKey("very-secret-key");
  Sdk().InitializeSdk();
  EXPECT_TRUE(states.empty()) << "never inside the call";
  Frames(29);
  EXPECT_TRUE(states.empty());
  Frames(2);
  EXPECT_EQ(states, std::vector<ConsentDialogState>{ConsentDialogState::Applies});
  EXPECT_TRUE(Sdk().IsInitialized());
  // The key must be missing from both places a record is kept: the SDK's own list of calls and the
  // log.
  for (const std::string& call : Sdk().Calls()) EXPECT_EQ(call.find("very-secret-key"), std::string::npos);
  for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("very-secret-key"), std::string::npos);
}

TEST_F(AdSdkTest, TheFillRateSpreadsFillsEvenly) {
  struct Case {
    double rate;
    std::string expected;  // F filled, x failed, for six loads
  };
  // After n loads the number filled is n times the rate, rounded down. At 1/3 that is 0, 0, 1, 1,
  // 1, 2, so the third and sixth loads fill.
  for (const Case& c : {Case{1.0, "FFFFFF"}, Case{0.0, "xxxxxx"}, Case{0.5, "xFxFxF"}, Case{1.0 / 3.0, "xxFxxF"}}) {
    SCOPED_TRACE(c.rate);
    Restart();
    Change([&](auto& b) {
      b.fillRate = c.rate;
      // With no load time each load reports in the one frame run after it, so the letters come in
      // the order of the loads.
      b.loadSeconds = 0.0;
    });
    std::string got;
    Sdk().Rewarded.OnAdLoadedEvent.Subscribe(this, [&](std::string, AdInfo) { got += 'F'; });
    Sdk().Rewarded.OnAdLoadFailedEvent.Subscribe(this, [&](std::string, ErrorInfo) { got += 'x'; });
    for (int i = 0; i < 6; ++i) {
      Sdk().LoadRewardedAd(kId);
      Frames(1);
    }
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(AdSdkTest, ALoadReportsAfterItsTimeAndMakesTheAdReady) {
  Sdk().LoadRewardedAd(kId);
  Frames(29);
  EXPECT_TRUE(rewarded.lines.empty());
  EXPECT_FALSE(Sdk().IsRewardedAdReady(kId));
  Frames(2);
  EXPECT_EQ(rewarded.lines, std::vector<std::string>{"Loaded 30"});
  EXPECT_TRUE(Sdk().IsRewardedAdReady(kId));
  // Readiness belongs to one unit of one format; neither another unit nor the other format with
  // the same id may see it.
  EXPECT_FALSE(Sdk().IsRewardedAdReady("other-unit"));
  EXPECT_FALSE(Sdk().IsInterstitialReady(kId)) << "formats are apart";
}

TEST_F(AdSdkTest, ARewardedShowIsDisplayedThenRewardedAndHiddenWhenTheViewEnds) {
  struct Case {
    const char* name;
    bool watchToEnd, click, failDisplay, ready;
    std::vector<std::string> expected;
  };
  // A show at frame 0 is displayed in frame 1, and its view ends at frame 120. The reward comes
  // before the hidden notice in that same frame. A view not watched to the end still hides at 120
  // but gives no reward, and a failed display raises nothing after it.
  const Case cases[] = {
      {"WatchedToTheEnd", true, false, false, true, {"Displayed 1", "Reward 120", "Hidden 120"}},
      {"ClosedEarly", false, false, false, true, {"Displayed 1", "Hidden 120"}},
      {"Clicked", true, true, false, true, {"Displayed 1", "Clicked 1", "Reward 120", "Hidden 120"}},
      {"DisplayFails", true, false, true, true, {"DisplayFailed 1"}},
      {"NothingReady", true, false, false, false, {"DisplayFailed 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Change([&](auto& b) {
      b.watchSeconds = 2.0;
      b.watchToEnd = c.watchToEnd;
      b.clickAd = c.click;
      b.failDisplay = c.failDisplay;
    });
    NoticeLog log;
    log.Attach(Sdk().Rewarded);
    // Sets readiness directly, without a load, so no Loaded line appears among the expected
    // notices.
    Sdk().SetAdReady(AdFormat::Rewarded, kId, c.ready);
    Sdk().ShowRewardedAd(kId);
    // Checked before a frame runs: the ad is used up by the call itself, even when its display is
    // about to fail.
    EXPECT_FALSE(Sdk().IsRewardedAdReady(kId)) << "a shown ad is used up";
    Frames(130);
    EXPECT_EQ(log.lines, c.expected);
  }
}

TEST_F(AdSdkTest, AShownAdsWatchTimeWaitsWhileTheGameIsPaused) {
  Sdk().SetAdReady(AdFormat::Rewarded, kId, true);
  Sdk().ShowRewardedAd(kId);
  Frames(60);  // half of its two seconds
  engine::Runtime::Current().SetPaused(true);
  // Frames still count while paused, but the watch time does not: 60 frames before, 600 paused and
  // the 60 still owed put the end at frame 720.
  Frames(600);
  EXPECT_EQ(rewarded.lines, (std::vector<std::string>{"Displayed 1"})) << "ten seconds paused, not yet hidden";
  engine::Runtime::Current().SetPaused(false);
  Frames(70);
  EXPECT_EQ(rewarded.lines, (std::vector<std::string>{"Displayed 1", "Reward 720", "Hidden 720"}));
}

TEST_F(AdSdkTest, TheViewerClosesOrClicksTheAdOnScreen) {
  // Frame numbers: the show at frame 0, the viewer's call in frame `at`, delivered in the next.
  struct Case {
    const char* name;
    int clickAt, closeAt;  // -1: never
    std::vector<std::string> expected;
  };
  // A close at 60 hides the ad at 61 with no reward. A click at 30 does not end the view, so the
  // reward still comes at 120. A close at 125 comes after the end and adds nothing.
  const Case cases[] = {
      {"ClosedEarly", -1, 60, {"Displayed 1", "Hidden 61"}},
      {"ClickedThenWatched", 30, -1, {"Displayed 1", "Clicked 31", "Reward 120", "Hidden 120"}},
      {"ClickedThenClosed", 30, 90, {"Displayed 1", "Clicked 31", "Hidden 91"}},
      {"ClosedAfterTheEndChangesNothing", -1, 125, {"Displayed 1", "Reward 120", "Hidden 120"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Change([](auto& b) { b.watchSeconds = 2.0; });
    NoticeLog log;
    log.Attach(Sdk().Rewarded);
    Sdk().SetAdReady(AdFormat::Rewarded, kId, true);
    Sdk().ShowRewardedAd(kId);
    // The ad counts as showing from the call on, before its Displayed notice is delivered in frame
    // 1.
    ASSERT_TRUE(Sdk().Showing().has_value());
    EXPECT_EQ(Sdk().Showing()->format, AdFormat::Rewarded);
    EXPECT_DOUBLE_EQ(Sdk().ShowingSecondsLeft(), 2.0);
    // Runs frame by frame so that the viewer's calls fall in an exact frame; their notices come in
    // the frame after.
    for (int frame = 1; frame <= 130; ++frame) {
      Frames(1);
      if (frame == c.clickAt) {
        Sdk().ClickAd();
        Sdk().ClickAd();  // a second tap is no second click
      }
      if (frame == c.closeAt) Sdk().CloseAd();
    }
    EXPECT_EQ(log.lines, c.expected);
    EXPECT_FALSE(Sdk().Showing().has_value());
    EXPECT_EQ(Sdk().ShowingSecondsLeft(), 0.0);
  }
}

TEST_F(AdSdkTest, ASecondShowWhileAnAdIsOnScreenFailsToDisplay) {
  Sdk().SetAdReady(AdFormat::Rewarded, kId, true);
  // The interstitial is made ready too, so its failure can only come from the rewarded ad holding
  // the screen.
  Sdk().SetAdReady(AdFormat::Interstitial, kId, true);
  Sdk().ShowRewardedAd(kId);
  Sdk().ShowInterstitial(kId);
  Frames(130);
  EXPECT_EQ(rewarded.lines, (std::vector<std::string>{"Displayed 1", "Reward 120", "Hidden 120"}));
  EXPECT_EQ(interstitial.lines, std::vector<std::string>{"DisplayFailed 1"});
}

TEST_F(AdSdkTest, AnInterstitialPaysOnItsImpression) {
  Sdk().SetAdReady(AdFormat::Interstitial, kId, true);
  Sdk().ShowInterstitial(kId);
  Frames(130);
  // The revenue notice comes with the display in frame 1 and does not wait for the view to end.
  EXPECT_EQ(interstitial.lines, (std::vector<std::string>{"Displayed 1", "Revenue 1", "Hidden 120"}));
  EXPECT_TRUE(rewarded.lines.empty());
}

TEST_F(AdSdkTest, NoticesQueuedWhileDeliveringWaitForTheNextDelivery) {
  // Automatic behaviour is off, so the notices seen here are the ones the test queues itself.
  Change([](auto& b) { b.automatic = false; });
  std::vector<std::string> order;
  Sdk().Rewarded.OnAdHiddenEvent.Subscribe(this, [&](std::string, AdInfo) {
    order.push_back("hidden");
    // Queues a notice from inside a handler. It has no delay, so a delivery loop that read its
    // queue live would raise it in the same pass.
    Sdk().Notify(AdFormat::Rewarded, Notice::Loaded, kId);
  });
  Sdk().Rewarded.OnAdLoadedEvent.Subscribe(this, [&](std::string, AdInfo) { order.push_back("loaded"); });
  // Queued first but due 0.1 s later, which is 6 frames, so due time and not queue order decides
  // what comes first.
  Sdk().Notify(AdFormat::Rewarded, Notice::Hidden, kId, 0.1);
  Sdk().Notify(AdFormat::Rewarded, Notice::Displayed, kId);
  Sdk().DeliverNotices();
  EXPECT_EQ(rewarded.lines, std::vector<std::string>{"Displayed 0"}) << "a later due time waits";
  // Hidden is delivered in the sixth frame, and the Loaded it queues must wait for the seventh.
  Frames(6);
  EXPECT_EQ(order, std::vector<std::string>{"hidden"});
  Frames(1);
  EXPECT_EQ(order, (std::vector<std::string>{"hidden", "loaded"}));
  EXPECT_EQ(Sdk().PendingNoticeCount(), 0u);
}

TEST_F(AdSdkTest, ScriptedModeRecordsCallsAndRaisesNothing) {
  Change([](auto& b) { b.automatic = false; });
  Sdk().SetSdkKey("k");
  Sdk().InitializeSdk();
  Sdk().LoadRewardedAd(kId);
  Sdk().ShowRewardedAd(kId);
  // Ten seconds, far longer than the load and watch times from SetUp, so anything started by these
  // calls would have reported by now.
  Frames(600);
  EXPECT_TRUE(rewarded.lines.empty());
  EXPECT_FALSE(Sdk().IsInitialized());
  EXPECT_EQ(Sdk().Calls(),
            (std::vector<std::string>{"SetSdkKey", "InitializeSdk", "LoadRewardedAd unit-1", "ShowRewardedAd unit-1"}));
  EXPECT_EQ(Sdk().CountCalls("LoadRewardedAd"), 1);
  EXPECT_EQ(Sdk().CountCalls("Load"), 0) << "whole call names only";
}

// A long run keeps only the latest calls: the list never grows past its bound.
TEST_F(AdSdkTest, TheCallListKeepsTheLatestCallsOnly) {
  Change([](auto& b) { b.automatic = false; });
  const size_t extra = 7;
  // Numbered units show which calls were kept: with 7 extra, unit-0 to unit-6 are pushed out and
  // unit-7 becomes the oldest.
  for (size_t i = 0; i < AdSdk::kMaxCalls + extra; ++i) Sdk().LoadRewardedAd("unit-" + std::to_string(i));
  ASSERT_EQ(Sdk().Calls().size(), AdSdk::kMaxCalls);
  EXPECT_EQ(Sdk().Calls().front(), "LoadRewardedAd unit-" + std::to_string(extra));
  EXPECT_EQ(Sdk().Calls().back(), "LoadRewardedAd unit-" + std::to_string(AdSdk::kMaxCalls + extra - 1));
  // Counting looks only at the calls still kept, so the count stops at the bound as well.
  EXPECT_EQ(Sdk().CountCalls("LoadRewardedAd"), static_cast<int>(AdSdk::kMaxCalls));
}

TEST_F(AdSdkTest, BannersAreCreatedShownAndHidden) {
  EXPECT_FALSE(Sdk().IsBannerCreated(kId));
  Sdk().ShowBanner(kId);
  EXPECT_FALSE(Sdk().IsBannerShown(kId)) << "a banner that was never created does not show";
  // Creating the banner must not make up for the earlier ShowBanner: it stays hidden until it is
  // shown again.
  Sdk().CreateBanner(kId, kits::ads::BannerPosition::BottomCenter);
  EXPECT_TRUE(Sdk().IsBannerCreated(kId));
  EXPECT_FALSE(Sdk().IsBannerShown(kId));
  Sdk().ShowBanner(kId);
  EXPECT_TRUE(Sdk().IsBannerShown(kId));
  Sdk().HideBanner(kId);
  EXPECT_FALSE(Sdk().IsBannerShown(kId));
}

}  // namespace
