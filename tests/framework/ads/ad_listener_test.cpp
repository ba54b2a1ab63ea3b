// The ad listener: exactly one callback per OnComplete, on the main thread, after the show.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ads_fixture.h"

namespace {

using namespace adstest;
using Tamsel::Scripts::Ads::AdListener;

// Follows a rewarded show from `TryShow` through its notices to the callback handed to
// `AdListener::OnComplete`. The listener stores the result when the show completes, and a
// coroutine on the manager waits for that and then runs the success or the cancel callback, so
// frames must run before anything appears in `calls`. Tests vary when the callbacks are handed
// over, whether the listener is kept, and whether the show ends at all. `RunningCoroutineCount`
// shows whether a wait is still open.
class ListenerTest : public AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    manager = &MakeReadyManager();
  }
  std::shared_ptr<AdListener> ShowReward() {
    Deliver(AdFormat::Rewarded, {Notice::Loaded}, kRewardId);
    std::shared_ptr<AdListener> listener;
    EXPECT_TRUE(AdManager::RewardAd()->TryShow("x2_on_win", listener));
    return listener;
  }
  /// Hands both callbacks, each recording its name and the frame it ran in.
  void Await(AdListener& listener, const std::string& tag = "") {
    // The tag is captured by copy, because the callbacks run frames later, when the argument no
    // longer exists.
    listener.OnComplete([this, tag] { calls.push_back("success" + tag); },
                        [this, tag] { calls.push_back("cancel" + tag); });
  }
  AdManager* manager = nullptr;
  std::vector<std::string> calls;
};

struct Case {
  const char* name;
  std::vector<Notice> notices;
  const char* callback;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class ListenerOutcomeTest : public ListenerTest, public ::testing::WithParamInterface<Case> {};

// The reward notice decides: with it the success callback runs, clicked or not, and without it the
// cancel callback runs. A display failure counts as a cancel too.
const Case kCases[] = {
    {"Watched", {Notice::Displayed, Notice::ReceivedReward, Notice::Hidden}, "success"},
    {"ClickedAndRewarded", {Notice::Displayed, Notice::Clicked, Notice::ReceivedReward, Notice::Hidden}, "success"},
    {"ClickedWithoutReward", {Notice::Displayed, Notice::Clicked, Notice::Hidden}, "cancel"},
    {"HiddenAtOnce", {Notice::Displayed, Notice::Hidden}, "cancel"},
    {"DisplayFailed", {Notice::DisplayFailed}, "cancel"},
};

TEST_P(ListenerOutcomeTest, ExactlyOneCallbackRunsOnceAfterTheShowEnds) {
  auto listener = ShowReward();
  Await(*listener);
  Frames(3);
  EXPECT_TRUE(calls.empty()) << "nothing runs while the ad plays";
  for (Notice n : GetParam().notices) Sdk().Notify(AdFormat::Rewarded, n, kRewardId);
  Frames(3);
  EXPECT_EQ(calls, std::vector<std::string>{GetParam().callback});
  EXPECT_EQ(manager->RunningCoroutineCount(), 0u) << "the waiting routine has ended";
  // Extra frames would expose a routine that runs its callback again.
  Frames(3);
  EXPECT_EQ(calls.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, ListenerOutcomeTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListenerTest, AnEmptyCancelCallbackOnACancelledShowRunsNothingAndEnds) {
  auto listener = ShowReward();
  // The success callback is supplied to show that it does not stand in for the empty one.
  listener->OnComplete([this] { calls.push_back("success"); }, {});
  Deliver(AdFormat::Rewarded, {Notice::Displayed, Notice::Hidden}, kRewardId);
  Frames(3);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(manager->RunningCoroutineCount(), 0u);
}

TEST_F(ListenerTest, AskingAfterTheShowEndedStillRunsTheCallbackWithinTwoFrames) {
  auto listener = ShowReward();
  Deliver(AdFormat::Rewarded, {Notice::Displayed, Notice::ReceivedReward, Notice::Hidden}, kRewardId);
  ASSERT_TRUE(listener->IsComplete);
  Await(*listener);
  // Even with the result already known, the callback is not run inside `OnComplete`, so a caller
  // can finish its own work first.
  EXPECT_TRUE(calls.empty()) << "OnComplete returns at once";
  Frames(2);
  EXPECT_EQ(calls, std::vector<std::string>{"success"});
}

TEST_F(ListenerTest, DroppingTheListenerLosesNothingAndTwoCallsRunTwice) {
  {
    auto listener = ShowReward();
    Await(*listener, " 1");
    Await(*listener, " 2");
  }  // the caller keeps no reference
  // The local listener is gone by now, so the two open waits must themselves keep alive what they
  // need. Each `OnComplete` call has its own wait, and they finish in the order they were made.
  Deliver(AdFormat::Rewarded, {Notice::Displayed, Notice::ReceivedReward, Notice::Hidden}, kRewardId);
  Frames(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"success 1", "success 2"}));
}

TEST_F(ListenerTest, ALaterShowDoesNotDisturbACompletedListener) {
  auto first = ShowReward();
  Deliver(AdFormat::Rewarded, {Notice::Displayed, Notice::ReceivedReward, Notice::Hidden}, kRewardId);
  ASSERT_EQ(first->AdResult, AdResult::Watched);
  auto second = ShowReward();
  ASSERT_NE(second, nullptr);
  // Both listeners come from the same rewarded format, so this second completion must not
  // overwrite the result the first one holds.
  Deliver(AdFormat::Rewarded, {Notice::Displayed, Notice::Hidden}, kRewardId);
  EXPECT_EQ(first->AdResult, AdResult::Watched) << "only the first completion after creation counts";
  EXPECT_EQ(second->AdResult, AdResult::Canceled);
  // Callbacks are handed over after both shows have ended, so the outcome depends purely on what
  // each listener stored.
  Await(*first, " first");
  Await(*second, " second");
  Frames(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"success first", "cancel second"}));
}

TEST_F(ListenerTest, AShowThatNeverEndsKeepsWaitingAndRunsNothing) {
  auto listener = ShowReward();
  Await(*listener);
  Deliver(AdFormat::Rewarded, {Notice::Displayed}, kRewardId);
  // Ten seconds of frames: the wait has no timeout within that time and stays open as the one
  // running coroutine.
  Frames(600);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(manager->RunningCoroutineCount(), 1u);
  // The wait belongs to the manager's object.
  engine::DestroyImmediate(manager->gameObject());
  Deliver(AdFormat::Rewarded, {Notice::Hidden}, kRewardId);
  Frames(3);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
