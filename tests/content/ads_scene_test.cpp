// The ads of the game scene as a player meets them, through real taps: the consent window on a
// fresh save (Accept, Not now, a later run), and the stand-in ad on the win screen's x2 button
// (watched to the end, closed early, clicked, none to show) with what reaches the wallet and
// the analytics store.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/ads_interface.h"
#include "engine/core/game_object.h"
#include "engine/core/prefs.h"
#include "engine/core/screen.h"
#include "engine/input/input_system.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "framework/ads/ad_manager.h"
#include "framework/ads/reward_ad.h"
#include "framework/flow/communicator.h"
#include "framework/flow/level_info_container.h"
#include "framework/ui/money.h"
#include "framework/ui/tap_to_start.h"
#include "framework/ui/win_screen.h"
#include "kits/ads/ad_sdk.h"
#include "kits/analytics/analytics_client.h"
#include "analytics_db_reader.h"
#include "game_scene_fixture.h"

namespace {

using Tamsel::Scripts::Communicator;
using Tamsel::Scripts::LevelInfoContainer;
using Tamsel::Scripts::Ads::AdManager;
using Tamsel::UI::Scripts::AdOutcome;
using Tamsel::UI::Scripts::WinScreen;
using Tamsel::UI::Scripts::CoinsBehaviour::Money;

// Plays the consent and rewarded-ad flow in the loaded game scene and checks the results from
// outside: the windows on screen, the calls the ad SDK recorded, the stored preference, the wallet
// and the analytics events. SetUp loads the scene; a test then answers the consent window, wins a
// level through the hub and taps a button of the win screen. The reward takes a number of frames
// to pay out, so tests wait for the next level before they read the wallet. After a restart Load
// has to run again, because consent and adView point into the scene loaded last.
class AdsSceneTest : public testsupport::GameSceneFixture {
 protected:
  void SetUp() override {
    GameSceneFixture::SetUp();
    Load();
  }
  // The lookups include inactive objects, since the consent window is still hidden right after
  // loading. Without a new lookup after a restart, both pointers would refer to the old scene.
  void Load() {
    LoadGameScene(0, 0);
    consent = engine::FindObjectOfType<content::ConsentWindow>(true);
    adView = engine::FindObjectOfType<content::StandInAdView>(true);
    ASSERT_NE(consent, nullptr);
    ASSERT_NE(adView, nullptr);
  }
  static kits::ads::AdSdk& Sdk() { return kits::ads::AdSdk::Instance(); }

  // Steps one frame at a time at 60 a second, so 2.0 seconds allow at most 120 frames. A condition
  // that already holds costs no frame, and the last call counts one met by the final frame.
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0) && !done(); ++i) Frames(1);
    return done();
  }
  void TapAt(engine::Vec2 screen) {
    engine::InputSystem::Get().QueueTap(screen);
    Frames(2);
  }
  using GameSceneFixture::TapOn;
  // This overload would hide the fixture's TapOn for game objects, which the using declaration
  // keeps in reach; the call here goes to that one.
  void TapOn(engine::Component& part) { TapOn(part.gameObject()); }
  engine::GameObject* Find(const std::string& name) { return GetScene().Find(name); }
  static std::string LabelOf(engine::GameObject& object) {
    const auto* text = object.GetComponentInChildren<engine::Text>(true);
    return text != nullptr ? text->GetText() : "(no label)";
  }
  // Tells three states apart: 1 for accepted, 0 for withdrawn and -1 when no answer is stored, as
  // after Not now.
  static int StoredConsent() {
    auto& prefs = engine::Prefs::Current();
    return prefs.HasKey("consentDialog") ? prefs.GetInt("consentDialog") : -1;
  }
  bool StartScreenUp() {
    auto* start = engine::FindObjectOfType<Tamsel::UI::Scripts::TapToStart>(true);
    return start != nullptr && start->gameObject().ActiveInHierarchy();
  }

  /// Waits for the question on the fresh save and answers it with a tap.
  void Answer(bool accept) {
    ASSERT_TRUE(RunUntil([&] { return consent->IsShown(); }, 2.0)) << "the consent window never came";
    TapOn((accept ? consent->AcceptButton() : consent->NotNowButton())->gameObject());
    ASSERT_FALSE(consent->IsShown());
  }
  /// Starts the level with a tap on the start screen, wins it, and returns the win screen up.
  WinScreen& WinALevel() {
    TapAt({static_cast<float>(engine::Screen::Width()) * 0.5f, static_cast<float>(engine::Screen::Height()) * 0.8f});
    EXPECT_FALSE(StartScreenUp()) << "the tap started the level";
    Communicator::Instance().Win();
    Frames(1);
    WinScreen* shown = nullptr;
    for (WinScreen* w : engine::FindObjectsOfType<WinScreen>()) shown = w;
    EXPECT_NE(shown, nullptr);
    return *shown;
  }
  // The client buffers events, so the buffer has to be written out before the database is read.
  // rfind with position 0 is a prefix test; other events are dropped and the rest keep the order
  // in which they were read.
  std::vector<testsupport::StoredEvent> AdEvents() {
    EXPECT_TRUE(kits::analytics::AnalyticsClient::Instance().SendEventsBuffer());
    std::vector<testsupport::StoredEvent> out;
    for (auto& e : testsupport::ReadAnalyticsDb(saveDir / "analytics.db"))
      if (e.name.rfind("video_ads_", 0) == 0) out.push_back(std::move(e));
    return out;
  }

  content::ConsentWindow* consent = nullptr;
  content::StandInAdView* adView = nullptr;
};

// --- Consent --------------------------------------------------------------------------------

TEST_F(AdsSceneTest, AFreshSaveIsAskedOverTheStartScreenAndATapBesideTheButtonsReachesNothing) {
  EXPECT_FALSE(consent->IsShown()) << "not before the SDK is ready";
  ASSERT_TRUE(RunUntil([&] { return consent->IsShown(); }, 2.0));
  EXPECT_TRUE(StartScreenUp());
  EXPECT_EQ(Sdk().CountCalls("LoadRewardedAd"), 0) << "the formats wait for the answer";

  // Anywhere else on the window: the start screen behind it does not start the level.
  TapAt({4.0f, 4.0f});
  TapAt({static_cast<float>(engine::Screen::Width()) * 0.5f, static_cast<float>(engine::Screen::Height()) - 4.0f});
  EXPECT_TRUE(StartScreenUp());
  EXPECT_EQ(LevelInfoContainer::PlayedLevelsCount(), 0);
  EXPECT_TRUE(consent->IsShown());
}

TEST_F(AdsSceneTest, AcceptInitialisesTheFormatsAndStoresConsentAndALaterRunAsksNoMore) {
  Answer(true);
  EXPECT_EQ(StoredConsent(), 1);
  EXPECT_EQ(Sdk().HasUserConsent(), std::optional<bool>(true));
  EXPECT_EQ(Sdk().CountCalls("LoadRewardedAd"), 1);
  EXPECT_EQ(Sdk().CountCalls("LoadInterstitial"), 1);
  EXPECT_EQ(Sdk().CountCalls("CreateBanner"), 1);
  EXPECT_TRUE(StartScreenUp()) << "the answer is not a tap on the start screen";
  EXPECT_TRUE(RunUntil([] { return AdManager::RewardAd()->IsAvailable(); }, 2.0));
  EXPECT_EQ(Sdk().CountCalls("ShowInterstitial") + Sdk().CountCalls("ShowBanner"), 0) << "never shown";

  Restart();
  Load();
  // The window waits for the SDK to be ready, so its absence proves something only from here on;
  // the 60 frames then give it a second to appear.
  ASSERT_TRUE(RunUntil([] { return kits::ads::AdSdk::Instance().IsInitialized(); }, 2.0));
  Frames(60);
  EXPECT_FALSE(consent->IsShown()) << "the stored consent is the answer";
  // The count covers this run alone: the SDK starts anew with the restart, as the empty consent
  // below also shows.
  EXPECT_EQ(Sdk().CountCalls("LoadRewardedAd"), 1) << "initialised at once";
  EXPECT_FALSE(Sdk().HasUserConsent().has_value()) << "nothing new to tell";
}

TEST_F(AdsSceneTest, NotNowLeavesTheFormatsUninitialisedAndTheX2ButtonPaysThePlainReward) {
  Answer(false);
  EXPECT_EQ(StoredConsent(), -1);
  Frames(90);
  EXPECT_EQ(Sdk().CountCalls("LoadRewardedAd") + Sdk().CountCalls("LoadInterstitial"), 0);
  EXPECT_FALSE(Sdk().IsBannerCreated("stand-in-banner-android"));

  WinScreen& win = WinALevel();
  TapOn(*Below(win.gameObject(), "ClaimX2"));
  EXPECT_FALSE(adView->IsShown()) << "no ad to show";
  EXPECT_TRUE(win.IsPayingOut()) << "the plain reward at once";
  EXPECT_EQ(win.LastAdOutcome(), AdOutcome::None);
  ASSERT_TRUE(RunUntil([] { return LevelInfoContainer::CurrentUILevel() == 2; }, 4.0));
  EXPECT_EQ(Money::Instance->RealAmount(), 10);
  const auto events = AdEvents();
  // The tap on x2 still records that an ad was asked for, but no started or watch event follows
  // because nothing was shown.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "video_ads_available");
  EXPECT_EQ(events[0].params["result"], "not_available");
  EXPECT_EQ(events[0].params["placement"], "x2_on_win");

  ASSERT_TRUE(RunUntil([&] { return StartScreenUp(); }, 2.0));
  Frames(30);
  EXPECT_FALSE(consent->IsShown()) << "put off for this run";
  Restart();
  Load();
  EXPECT_TRUE(RunUntil([&] { return consent->IsShown(); }, 2.0)) << "asked again in the next run";
}

TEST_F(AdsSceneTest, TheCheatMenuWithdrawsConsentAndAsksAgainAtOnce) {
  Answer(true);
  TapAt({static_cast<float>(engine::Screen::Width()) * 0.5f, static_cast<float>(engine::Screen::Height()) * 0.8f});
  ASSERT_FALSE(StartScreenUp());
  engine::GameObject* area = Find("CheatMenuTap");
  ASSERT_NE(area, nullptr);
  for (int i = 0; i < 5; ++i) TapOn(*area);
  Frames(1);
  engine::GameObject* window = Find("CheatMenuWindow");
  ASSERT_NE(window, nullptr);
  engine::GameObject* review = nullptr;
  for (engine::Button* button : window->GetComponentsInChildren<engine::Button>())
    if (LabelOf(button->gameObject()) == "AD CONSENT") review = &button->gameObject();
  ASSERT_NE(review, nullptr);
  TapOn(*review);
  EXPECT_EQ(StoredConsent(), 0) << "withdrawn";
  EXPECT_EQ(Sdk().HasUserConsent(), std::optional<bool>(false));
  EXPECT_TRUE(consent->IsShown()) << "asked again during play";
  EXPECT_NE(AdManager::RewardAd(), nullptr);
  EXPECT_EQ(Sdk().CountCalls("LoadRewardedAd"), 1) << "this run keeps its ads";
  TapOn(consent->AcceptButton()->gameObject());
  EXPECT_EQ(StoredConsent(), 1);
  EXPECT_FALSE(consent->IsShown());
  EXPECT_EQ(Sdk().CountCalls("LoadRewardedAd"), 1) << "accepting again initialises nothing twice";
}

// --- The stand-in ad on the win screen --------------------------------------------------------

TEST_F(AdsSceneTest, NoThanksPaysThePlainRewardWithoutAnAd) {
  Answer(true);
  // An ad must be ready first; otherwise the plain reward could be due to there being none to
  // show.
  ASSERT_TRUE(RunUntil([] { return AdManager::RewardAd()->IsAvailable(); }, 2.0));
  WinScreen& win = WinALevel();
  TapOn(*Below(win.gameObject(), "NoThanks"));
  EXPECT_FALSE(adView->IsShown());
  EXPECT_EQ(win.LastAdOutcome(), AdOutcome::None);
  ASSERT_TRUE(RunUntil([] { return LevelInfoContainer::CurrentUILevel() == 2; }, 4.0));
  EXPECT_EQ(Money::Instance->RealAmount(), 10);
  EXPECT_TRUE(AdEvents().empty());
  EXPECT_EQ(Sdk().CountCalls("ShowRewardedAd"), 0);
}

TEST_F(AdsSceneTest, TheX2AdIsAFullScreenAdWatchedClosedOrClickedAndPaysAsItEnded) {
  // One row is one complete run from a fresh save. closeAfter counts from the moment the ad
  // appears, including the frames spent on taps.
  struct Case {
    const char* name;
    double closeAfter;  // seconds into the ad; below 0: nobody taps close
    bool click;         // a tap on the ad's own button first
    AdOutcome outcome;
    int paid;
    const char* watchResult;
  };
  // The payout follows from how the ad ended: 20 when it ran to its end, 10 when it was closed. A
  // click changes the analytics word but not the sum paid.
  const Case cases[] = {
      {"WatchedToTheEnd", -1.0, false, AdOutcome::Watched, 20, "watched"},
      {"ClosedEarly", 1.2, false, AdOutcome::Cancelled, 10, "canceled"},
      {"ClickedThenWatched", -1.0, true, AdOutcome::Watched, 20, "clicked"},
      {"ClickedThenClosed", 1.5, true, AdOutcome::Cancelled, 10, "clicked_and_cancel"},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!first) {
      // A fresh save for every case.
      runtime.reset();
      // The folder is cleared after the old runtime is gone and before the new one starts.
      // Leftover files would carry over the stored consent, so Answer would wait for a window that
      // does not come, and earlier events would upset the count of three.
      std::filesystem::remove_all(saveDir);
      std::filesystem::create_directories(saveDir);
      runtime = std::make_unique<engine::Runtime>(options);
      Load();
    }
    first = false;
    Answer(true);
    ASSERT_TRUE(RunUntil([] { return AdManager::RewardAd()->IsAvailable(); }, 2.0));
    WinScreen& win = WinALevel();
    engine::GameObject& x2 = *Below(win.gameObject(), "ClaimX2");
    TapOn(x2);
    ASSERT_TRUE(adView->IsShown()) << "the ad is up";
    EXPECT_TRUE(win.IsWaitingForAd());
    EXPECT_EQ(LabelOf(*Below(*adView->Ad(), "Countdown")), "REWARD IN 3");
    // The ad covers the win screen: a tap where x2 is reaches only the ad.
    TapOn(x2);
    EXPECT_TRUE(win.IsWaitingForAd());
    EXPECT_TRUE(x2.ActiveSelf()) << "nothing changes on the screen while the ad plays";

    // Two taps on x2, the one that opened the ad and the one it blocked, took two frames each, so
    // about 0.07 s is already gone.
    double elapsed = 4.0 / 60.0;
    if (c.click) {
      TapOn(*adView->InstallButton());
      elapsed += 2.0 / 60.0;
      EXPECT_EQ(LabelOf(adView->InstallButton()->gameObject()), "THANKS!");
    }
    if (c.closeAfter >= 0.0) {
      // Runs the time left until closeAfter: (1.2 - 4/60) * 60 is about 68 frames, and with the
      // click (1.5 - 6/60) * 60 is about 84. Both moments lie between one and two seconds into the
      // ad, where the countdown reads 2.
      Frames(static_cast<int>((c.closeAfter - elapsed) * 60.0));
      EXPECT_EQ(LabelOf(*Below(*adView->Ad(), "Countdown")), "REWARD IN 2");
      TapOn(*adView->CloseButton());
    }
    ASSERT_TRUE(RunUntil([&] { return !adView->IsShown(); }, 4.0)) << "the ad never went";
    ASSERT_TRUE(RunUntil([&] { return !win.IsWaitingForAd(); }, 1.0));
    EXPECT_EQ(win.LastAdOutcome(), c.outcome);
    ASSERT_TRUE(RunUntil([] { return LevelInfoContainer::CurrentUILevel() == 2; }, 4.0));
    EXPECT_EQ(Money::Instance->RealAmount(), c.paid);

    const auto events = AdEvents();
    // A shown ad leaves three events in this order: available, started, watch. The last one tells
    // how it ended.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].name, "video_ads_available");
    EXPECT_EQ(events[0].params["result"], "success");
    EXPECT_EQ(events[1].name, "video_ads_started");
    EXPECT_EQ(events[1].params["result"], "start");
    EXPECT_EQ(events[2].name, "video_ads_watch");
    EXPECT_EQ(events[2].params["result"], c.watchResult);
    EXPECT_EQ(events[2].params["placement"], "x2_on_win");
    // The event belongs to the level that was won, although the level number has reached 2 by now.
    EXPECT_EQ(events[2].params["level_number"], 1);
  }
}

}  // namespace
