// The win screen: its labels, the plain, watched and cancelled paths to the payout, and the
// panel put back as it opened once it is hidden.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/prefs.h"
#include "engine/motion/tween.h"
#include "framework/flow/communicator.h"
#include "rewards_fixture.h"

namespace {

using namespace rewardstest;
using Tamsel::Scripts::Communicator;
using kits::ads::AdFormat;
using kits::ads::Notice;

// Plays a level to a win and follows the pending reward from the win screen's label through flying
// coins to the wallet and the next level build. Ads are scripted: a test sends each SDK notice
// itself, then runs frames so the ad manager and win screen can react. MakeRewards comes first,
// then MakeAds and LoadAd where an ad is wanted, then Win. Tests read loader->builds before making
// a choice, because the payout ends by building the next level.
class WinScreenTest : public RewardsTest {
 protected:
  void SetUp() override {
    RewardsTest::SetUp();
    // Level 4 differs from the default of 1, so a label that ignored the stored number would be
    // noticed.
    engine::Prefs::Current().SetInt("LevelNumber", 4);
  }
  /// Plays to a win; the screen manager shows the win screen.
  void Win() {
    // Gives the new scene a frame before the level starts. The scene must already have been made
    // with MakeRewards.
    Frames(1);
    Communicator::Instance().StartLevel();
    Communicator::Instance().Win();
    Frames(1);
  }
  static void AdNotices(std::initializer_list<Notice> notices) {
    // Sends the notices in the order given. Their effects may show only after further frames, so
    // callers run some before checking.
    for (Notice n : notices) kits::ads::AdSdk::Instance().Notify(AdFormat::Rewarded, n, kRewardId);
  }
  void LoadAd() {
    AdNotices({Notice::Loaded});
    Frames(1);
  }
  /// Runs until the next level is built (or 5 s).
  int FramesToNextLevel(int builds) {
    int frames = 0;
    // Takes the count from before the choice, so a build that has already happened ends the loop
    // at once. Running into the limit is not reported here; callers check the build count
    // themselves.
    while (loader->builds == builds && frames < 300) {
      Frames(1);
      ++frames;
    }
    return frames;
  }
  // True only when both buttons are active. A false result can mean that just one is hidden, so
  // tests that need both hidden check them separately.
  bool ChoiceShown() const { return doubleButton->gameObject().ActiveSelf() && noThanksButton->gameObject().ActiveSelf(); }
};

TEST_F(WinScreenTest, AWinOpensTheScreenWithTheLevelWonAndThePendingReward) {
  MakeRewards();
  Win();
  ASSERT_TRUE(win->ActiveSelf());
  // The win has already advanced the stored level, yet the label must still show 4 and not 5.
  EXPECT_EQ(levelLabel->GetText(), "LEVEL 4") << "the number of the level just won";
  EXPECT_EQ(rewardLabel->GetText(), "+10");
  EXPECT_EQ(rewardLabel->Color(), WinScreen::kPositiveColor);
  EXPECT_TRUE(ChoiceShown());
}

TEST_F(WinScreenTest, TheRewardLabelShowsSignAndColourOfThePendingAmount) {
  MakeRewards();
  Frames(1);
  const engine::Vec4 before{0.2f, 0.4f, 0.6f, 1.0f};
  struct Case {
    int32_t pending;
    const char* text;
    engine::Vec4 color;
  };
  // The smallest 32-bit value is written as a subtraction because 2147483648 does not fit an int.
  // It has no positive counterpart, so formatting by negating it would overflow. Zero has no sign
  // and must leave the label's colour alone.
  for (const Case& c : {Case{10, "+10", WinScreen::kPositiveColor}, Case{-7, "-7", WinScreen::kNegativeColor},
                        Case{-2147483647 - 1, "-2147483648", WinScreen::kNegativeColor}, Case{0, "0", before}}) {
    // Resets the colour in every round, so the zero case cannot pass or fail on a colour left by
    // the case before it.
    rewardLabel->SetColor(before);
    // Must come before SetActive, because the label takes the amount when the screen opens.
    money->SetVirtualAmount(c.pending);
    win->SetActive(true);
    EXPECT_EQ(rewardLabel->GetText(), c.text);
    EXPECT_EQ(rewardLabel->Color(), c.color) << c.text;
    win->SetActive(false);
  }
}

TEST_F(WinScreenTest, ThePlainChoicesHideTheButtonsSendTheLabelUpAndPayTen) {
  for (bool viaNoThanks : {true, false}) {
    SCOPED_TRACE(viaNoThanks ? "NoThanks" : "Claim(false)");
    // Both rounds expect a total of exactly 10, so the run and the stored values start afresh each
    // time.
    Restart();
    engine::Prefs::Current().DeleteAll();
    engine::Prefs::Current().SetInt("LevelNumber", 4);
    MakeRewards();
    Win();
    // Taken before the choice, as the reference for both the rise and the later reset.
    const engine::Vec3 labelAt = rewardLabel->transform().Position();
    const int builds = loader->builds;
    if (viaNoThanks)
      noThanksButton->Press();
    else
      winScreen->Claim(false);
    EXPECT_FALSE(doubleButton->gameObject().ActiveSelf());
    EXPECT_FALSE(noThanksButton->gameObject().ActiveSelf());
    // The pending amount is cleared as soon as the coins set off, not when they land, so it cannot
    // be paid twice.
    EXPECT_EQ(money->VirtualAmount(), 0);
    EXPECT_EQ(FlyingCoins().size(), 10u) << "the coins start in the same frame";
    Frames(1);
    EXPECT_EQ(hint->Alpha(), 0.0f) << "faded at once";
    Seconds(1.0);
    EXPECT_GT(rewardLabel->transform().Position().y, labelAt.y) << "the label rises";
    // The label starts below the panel's own position and rises towards it; it must have moved up
    // without going far past it.
    EXPECT_LT(rewardLabel->transform().Position().y, win->transform().Position().y + 7.0f);
    EXPECT_NEAR(rewardLabel->Alpha(), 0.0f, 0.02f) << "and fades over 1 s";

    FramesToNextLevel(builds);
    EXPECT_EQ(loader->builds, builds + 1);
    EXPECT_EQ(money->RealAmount(), 10);
    EXPECT_FALSE(win->ActiveSelf()) << "the next level hides the screen";
    EXPECT_TRUE(ChoiceShown()) << "put back as it opened, though its tweens were cut short";
    EXPECT_EQ(hint->Alpha(), 1.0f);
    EXPECT_EQ(rewardLabel->Alpha(), 1.0f);
    EXPECT_EQ(rewardLabel->transform().Position(), labelAt);
    // A tween left running would move or fade the label again after it had been put back.
    EXPECT_EQ(engine::Tween::CountOf(*rewardLabel) + engine::Tween::CountOf(rewardLabel->transform()), 0);
  }
}

TEST_F(WinScreenTest, WithoutARewardedAdTheAdChoiceIsThePlainOne) {
  struct Case {
    const char* name;
    bool manager, rewards, loaded;
  };
  // Three ways to have no ad to show: no manager at all, a manager with rewards turned off, and a
  // manager whose ad has not loaded.
  for (const Case& c : {Case{"NoAdManager", false, false, false}, Case{"RewardsOff", true, false, false},
                        Case{"NothingLoaded", true, true, false}}) {
    SCOPED_TRACE(c.name);
    Restart();
    engine::Prefs::Current().DeleteAll();
    MakeRewards();
    if (c.manager) MakeAds(c.rewards);
    Win();
    const int builds = loader->builds;
    doubleButton->Press();
    EXPECT_FALSE(ChoiceShown()) << "no message, straight to the payout";
    EXPECT_EQ(FlyingCoins().size(), 10u);
    FramesToNextLevel(builds);
    EXPECT_EQ(money->RealAmount(), 10);
    // The choice must be settled before the SDK is asked to show anything.
    EXPECT_EQ(kits::ads::AdSdk::Instance().CountCalls("ShowRewardedAd"), 0);
  }
}

TEST_F(WinScreenTest, AWatchedAdDoublesTheRewardAfterTheAdEnds) {
  MakeRewards();
  MakeAds();
  // The ad has to be loaded before the press, or the button would take the plain path.
  LoadAd();
  Win();
  const int builds = loader->builds;
  doubleButton->Press();
  EXPECT_EQ(kits::ads::AdSdk::Instance().CountCalls("ShowRewardedAd"), 1);
  EXPECT_TRUE(winScreen->IsWaitingForAd());
  // In scripted mode the ad does not end by itself, so the screen stays in its waiting state until
  // the notices below are sent.
  Seconds(2.0);
  EXPECT_TRUE(ChoiceShown()) << "nothing changes while the ad plays";
  EXPECT_EQ(rewardLabel->GetText(), "+10");
  EXPECT_TRUE(FlyingCoins().empty());
  noThanksButton->Press();
  doubleButton->Press();
  EXPECT_TRUE(FlyingCoins().empty()) << "presses during the ad are ignored";

  AdNotices({Notice::Displayed, Notice::ReceivedReward, Notice::Hidden});
  // Allows a few frames for the notices to arrive, but stops at the first coins so that all of
  // them are still in the air when they are counted.
  for (int i = 0; i < 3 && FlyingCoins().empty(); ++i) Frames(1);
  EXPECT_EQ(rewardLabel->GetText(), "+20");
  EXPECT_FALSE(ChoiceShown());
  // Parentheses give twenty elements of value 1; braces would give the two elements 20 and 1.
  EXPECT_EQ(CoinValues(), std::vector<int32_t>(20, 1)) << "20 coins of 1";
  FramesToNextLevel(builds);
  EXPECT_EQ(loader->builds, builds + 1);
  // Two more seconds, long enough for a second payout or build to show up.
  Frames(120);
  EXPECT_EQ(loader->builds, builds + 1) << "one payout, one next level";
  EXPECT_EQ(money->RealAmount(), 20);
  EXPECT_EQ(money->VirtualAmount(), 0);
}

TEST_F(WinScreenTest, AnAdEndedEarlyPaysThePlainReward) {
  // None of these includes ReceivedReward. A click does not earn the reward, and a failed display
  // sends no Hidden here, so DisplayFailed alone must end the wait.
  const std::vector<std::vector<Notice>> outcomes = {
      {Notice::Displayed, Notice::Hidden},
      {Notice::Displayed, Notice::Clicked, Notice::Hidden},
      {Notice::DisplayFailed},
  };
  for (size_t i = 0; i < outcomes.size(); ++i) {
    SCOPED_TRACE(i);
    Restart();
    engine::Prefs::Current().DeleteAll();
    MakeRewards();
    MakeAds();
    LoadAd();
    Win();
    const int builds = loader->builds;
    doubleButton->Press();
    for (Notice n : outcomes[i]) AdNotices({n});
    FramesToNextLevel(builds);
    EXPECT_EQ(money->RealAmount(), 10);
    EXPECT_EQ(loader->builds, builds + 1);
  }
}

TEST_F(WinScreenTest, APendingRewardOfZeroMovesOnAtOnce) {
  MakeRewards();
  Frames(1);
  // Opens the screen by hand with nothing pending, since a normal win would bring a reward of 10.
  money->SetVirtualAmount(0);
  win->SetActive(true);
  const int builds = loader->builds;
  winScreen->NoThanks();
  // No frame runs after NoThanks: with no coins to wait for, the next level must be built inside
  // the call.
  EXPECT_EQ(loader->builds, builds + 1);
  EXPECT_FALSE(win->ActiveSelf());
  EXPECT_TRUE(ChoiceShown());
  EXPECT_EQ(money->RealAmount(), 0);
}

TEST_F(WinScreenTest, AScreenClosedBeforeAnyChoiceKeepsItsLabelWhereItWas) {
  MakeRewards();
  Win();
  const engine::Vec3 labelAt = rewardLabel->transform().Position();
  Communicator::Instance().Restart();  // hides the win screen without a payout
  EXPECT_FALSE(win->ActiveSelf());
  // The reset on hiding must also work when no payout has begun and the label has never moved.
  EXPECT_EQ(rewardLabel->transform().Position(), labelAt);
  EXPECT_EQ(money->VirtualAmount(), 10) << "the reward waits for the next win screen";
}

TEST_F(WinScreenTest, ClosingTheScreenDuringThePayoutPutsItBackAtOnce) {
  MakeRewards();
  Win();
  const engine::Vec3 labelAt = rewardLabel->transform().Position();
  winScreen->Claim(false);
  // Halfway through the one-second fade, so the label is both displaced and partly transparent
  // when the screen closes.
  Seconds(0.5);
  win->SetActive(false);
  EXPECT_TRUE(ChoiceShown());
  EXPECT_EQ(rewardLabel->transform().Position(), labelAt);
  EXPECT_EQ(rewardLabel->Alpha(), 1.0f);
  EXPECT_EQ(hint->Alpha(), 1.0f);
  // Half a second more would expose a tween that survived the close.
  Frames(30);
  EXPECT_EQ(rewardLabel->transform().Position(), labelAt) << "no tween moves it any more";
  // Reopening must show the full choice again, with nothing left over from the interrupted payout.
  win->SetActive(true);
  EXPECT_TRUE(ChoiceShown());
  EXPECT_EQ(rewardLabel->Alpha(), 1.0f);
}

}  // namespace
