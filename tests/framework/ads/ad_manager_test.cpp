// The ad manager: its defaults, the formats it builds from its scene data, the consent flows
// and the two main-thread queues with their lock.

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ads_fixture.h"
#include "engine/core/prefs.h"
#include "engine/core/runtime.h"

namespace {

using namespace adstest;
using kits::ads::ConsentDialogState;

TEST_F(AdsTest, DefaultsBeforeTheFirstFrameUpdate) {
  AdManager& manager = MakeManager();
  EXPECT_EQ(manager.DelayBetweenAds, 30.0f);
  // The value is minus two to the 31st, which a float holds exactly, so a plain equality check is
  // right here.
  EXPECT_EQ(manager.LastAdShowedAt, -2147483648.0f);
  EXPECT_EQ(manager.UnscaledTime, 0.0f);
  EXPECT_EQ(AdManager::Instance.Get(), &manager);
  EXPECT_EQ(manager.GetPlatformVersion(), Tamsel::Scripts::Ads::PlatformVersion::Android);
  // UnscaledTime is still 0 after creation because MakeManager runs no frame. Once frames run it
  // must follow the runtime's clock, which is narrowed to float for the comparison.
  Frames(3);
  EXPECT_FLOAT_EQ(manager.UnscaledTime, static_cast<float>(engine::Time::UnscaledTime()));
}

TEST_F(AdsTest, CreationGivesTheKeyAndStartsTheSdkAfterBuildingTheFormats) {
  MakeManager();
  EXPECT_TRUE(Sdk().HasSdkKey());
  // The whole call list is compared, so both the order and the absence of any load call are
  // checked. No frame has run yet, so both calls come from switching the manager's object on.
  const std::vector<std::string> expected = {"SetSdkKey", "InitializeSdk"};
  EXPECT_EQ(Sdk().Calls(), expected) << "nothing is loaded before the SDK is ready";
  // These are ASSERTs because the lines below dereference the three pointers.
  ASSERT_NE(AdManager::RewardAd(), nullptr);
  ASSERT_NE(AdManager::InterstitialAd(), nullptr);
  ASSERT_NE(AdManager::BannerAd(), nullptr);
  EXPECT_EQ(AdManager::RewardAd()->AdsId, kRewardId) << "the Android id on the Android build";
  EXPECT_EQ(AdManager::InterstitialAd()->AdsId, kInterstitialId);
  EXPECT_EQ(AdManager::BannerAd()->AdsId, kBannerId);
  EXPECT_TRUE(AdManager::RewardAd()->CanShowAd()) << "without a custom check every show is allowed";
}

// The fixture puts the SDK in scripted mode, where it raises no ready notice by itself. Ten frames
// therefore pass with the formats built but not initialised.
TEST_F(AdsTest, WithoutAnSdkReadyNoticeNothingIsLoadedAndNoAdShows) {
  MakeManager();
  Frames(10);
  EXPECT_EQ(Sdk().CountCalls("LoadRewardedAd"), 0);
  EXPECT_EQ(Sdk().CountCalls("LoadInterstitial"), 0);
  EXPECT_FALSE(Sdk().IsBannerCreated(kBannerId));
  std::vector<bool> availability;
  AdManager::RewardAd()->OnShowAd.Subscribe(this, [&](AdsManage::AdType, std::string, bool available) {
    availability.push_back(available);
  });
  std::shared_ptr<Tamsel::Scripts::Ads::AdListener> listener;
  // A refused show on a format that has an id still raises OnShowAd once, with false, and leaves
  // the listener null. The test with the closed platform gate shows the other case, where no event
  // comes at all.
  EXPECT_FALSE(AdManager::RewardAd()->TryShow("x2_on_win", listener));
  EXPECT_EQ(listener, nullptr);
  EXPECT_EQ(availability, std::vector<bool>{false}) << "the attempt is reported as not available";
}

TEST_F(AdsTest, ASwitchedOffFormatHasNoReferenceAndLoadsNothing) {
  // The flag is changed in the configure callback, which runs while the manager's object is still
  // inactive, so creation already sees it. The interstitial checks show that only the switched-off
  // format is affected.
  MakeReadyManager([](AdManager& m) { m._rewards = false; });
  EXPECT_EQ(AdManager::RewardAd(), nullptr);
  EXPECT_NE(AdManager::InterstitialAd(), nullptr);
  EXPECT_EQ(Sdk().CountCalls("LoadRewardedAd"), 0);
  EXPECT_EQ(Sdk().CountCalls("LoadInterstitial"), 1);
}

TEST_F(AdsTest, AClosedPlatformGateLeavesFormatsWithoutIdOrCheckAndTheyNeverShow) {
  // Unlike a format switched off by its own flag, which leaves a null pointer, a closed platform
  // gate still creates the format objects. They have no id and an empty CanShowAd, so callers get
  // past a null check and must be refused inside the format.
  MakeReadyManager([](AdManager& m) { m._android = false; });
  auto* reward = AdManager::RewardAd();
  ASSERT_NE(reward, nullptr) << "the format is created";
  EXPECT_FALSE(reward->AdsId.has_value());
  EXPECT_FALSE(static_cast<bool>(reward->CanShowAd));
  EXPECT_EQ(Sdk().CountCalls("LoadRewardedAd"), 0) << "there is nothing to load without an id";
  EXPECT_FALSE(Sdk().IsBannerCreated(""));

  int showAttempts = 0;
  // Without an id TryShow has to return before it raises OnShowAd, so the counter stays at 0 and
  // the state stays Idle.
  reward->OnShowAd.Subscribe(this, [&](AdsManage::AdType, std::string, bool) { ++showAttempts; });
  std::shared_ptr<Tamsel::Scripts::Ads::AdListener> listener;
  EXPECT_FALSE(reward->TryShow("x2_on_win", listener));
  EXPECT_EQ(listener, nullptr);
  EXPECT_EQ(showAttempts, 0);
  EXPECT_EQ(reward->State(), AdResult::Idle);
  // Show and Hide must be harmless on a banner without an id: neither may lead to a ShowBanner
  // call.
  AdManager::BannerAd()->Show();
  AdManager::BannerAd()->Hide();
  EXPECT_EQ(Sdk().CountCalls("ShowBanner"), 0);
}

// One component implements both check interfaces, so a single flag governs rewarded ads and
// banners together. It starts by refusing.
class VetoAll final : public engine::Component,
                      public Tamsel::Scripts::Ads::IAdRewardable,
                      public Tamsel::Scripts::Ads::IAdBannerable {
 public:
  bool allow = false;
  bool CanShowReward() override { return allow; }
  bool CanShowBanner() override { return allow; }
};

TEST_F(AdsTest, ACustomCheckVetoesShowsOfItsFormat) {
  // The check object has to exist before the manager, because the configure callback stores
  // handles to it in the scene data.
  VetoAll& veto = Make("Veto").AddComponent<VetoAll>();
  MakeReadyManager([&](AdManager& m) {
    m._rewardsCustomCheck = true;
    m._rewardsCustomCheckLink = engine::Handle<Tamsel::Scripts::Ads::IAdRewardable>(&veto, &veto);
    m._bannerCustomCheck = true;
    m._bannerCustomCheckLink = engine::Handle<Tamsel::Scripts::Ads::IAdBannerable>(&veto, &veto);
  });
  // The rewarded ad is made ready first, so the refusal below can only come from the check. The
  // same ad does show once the flag is turned.
  Sdk().SetAdReady(AdFormat::Rewarded, kRewardId, true);
  std::shared_ptr<Tamsel::Scripts::Ads::AdListener> listener;
  EXPECT_FALSE(AdManager::RewardAd()->TryShow("x2_on_win", listener));
  AdManager::BannerAd()->Show();
  EXPECT_FALSE(Sdk().IsBannerShown(kBannerId));
  // The check is asked again at each show: the same manager accepts both formats after the flag
  // changes, without being rebuilt.
  veto.allow = true;
  AdManager::BannerAd()->Show();
  EXPECT_TRUE(Sdk().IsBannerShown(kBannerId));
  AdManager::BannerAd()->Hide();
  EXPECT_FALSE(Sdk().IsBannerShown(kBannerId));
  EXPECT_TRUE(AdManager::RewardAd()->TryShow("x2_on_win", listener));
  // The check object goes: the link reads absent and vetoes.
  engine::DestroyImmediate(veto.gameObject());
  // The flag was still true when the object was destroyed, so this refusal comes from the absent
  // link and not from the component's answer.
  EXPECT_FALSE(AdManager::BannerAd()->IsAvailable());
}

// --- Consent --------------------------------------------------------------------------------

struct ConsentCase {
  const char* name;
  // Copied into _checkConsentFlow. When false, the ready notice initialises the formats without
  // looking at consent.
  bool consentFlow;
  ConsentDialogState state;
  int storedBefore;  // -1: absent
  // Whether the ready notice leads to one load of each full-screen format and to a created banner.
  bool initialised;
  int storedAfter;  // -1: absent
  // Whether the held-back object is already active when the notice has been delivered.
  bool heldBackOn;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in
// failures instead of the raw bytes of the struct.
void PrintTo(const ConsentCase& c, std::ostream* out) { *out << c.name; }

// The same fixture serves the table test and the plain TEST_F tests below. GetParam has a value
// only in the table test, so the helpers here must not call it.
class ConsentTest : public AdsTest, public ::testing::WithParamInterface<ConsentCase> {
 protected:
  engine::GameObject* heldBack = nullptr;
  AdManager& MakeConsentManager(bool consentFlow) {
    // The object is switched off before the manager exists, so if it is active later the manager
    // did it.
    heldBack = &Make("HeldBack");
    heldBack->SetActive(false);
    return MakeManager([&](AdManager& m) {
      m._checkConsentFlow = consentFlow;
      m._delayInitialization = true;
      m._enableAfterInitialize = {heldBack};
    });
  }
  // Tells an absent key (-1) from a stored 0, which a withdrawal writes. HasKey is asked first so
  // that GetInt's default cannot pass for a stored value.
  static int Stored() {
    auto& prefs = engine::Prefs::Current();
    return prefs.HasKey("consentDialog") ? prefs.GetInt("consentDialog") : -1;
  }
};

// With the flow on, Applies initialises and stores 1, even over a stored 0. In the other states
// only a stored 1 counts as consent: 2 is left as it is and initialises nothing. With the flow
// off, both rows initialise, leave the key alone and keep the held-back object off.
const ConsentCase kConsentCases[] = {
    {"FlowAppliesNothingStored", true, ConsentDialogState::Applies, -1, true, 1, true},
    {"FlowAppliesStoredZero", true, ConsentDialogState::Applies, 0, true, 1, true},
    {"FlowDoesNotApplyNothingStored", true, ConsentDialogState::DoesNotApply, -1, false, -1, false},
    {"FlowUnknownNothingStored", true, ConsentDialogState::Unknown, -1, false, -1, false},
    {"FlowDoesNotApplyStoredOne", true, ConsentDialogState::DoesNotApply, 1, true, 1, true},
    {"FlowUnknownStoredTwoIsNotConsent", true, ConsentDialogState::Unknown, 2, false, 2, false},
    {"NoFlowNothingStored", false, ConsentDialogState::DoesNotApply, -1, true, -1, false},
    {"NoFlowAppliesLeavesTheKeyAlone", false, ConsentDialogState::Applies, 0, true, 0, false},
};

TEST_P(ConsentTest, TheSdkReadyNoticeInitialisesAsTheTableSays) {
  const ConsentCase& c = GetParam();
  // A negative value writes nothing, so the key is truly absent in those rows. The write comes
  // before the manager is created and the notice raised, so both see it.
  if (c.storedBefore >= 0) engine::Prefs::Current().SetInt("consentDialog", c.storedBefore);
  MakeConsentManager(c.consentFlow);
  // NotifyInitialized only queues the notice and DeliverNotices raises it. No frame runs in
  // between, so the checks below see just the effect of the notice.
  Sdk().NotifyInitialized(c.state);
  Sdk().DeliverNotices();
  // Everything happens in the notice's own step.
  EXPECT_EQ(Sdk().CountCalls("LoadRewardedAd") == 1, c.initialised);
  EXPECT_EQ(Sdk().CountCalls("LoadInterstitial") == 1, c.initialised);
  EXPECT_EQ(Sdk().IsBannerCreated(kBannerId), c.initialised);
  EXPECT_EQ(Stored(), c.storedAfter);
  EXPECT_EQ(heldBack->ActiveSelf(), c.heldBackOn);
  EXPECT_FALSE(Sdk().HasUserConsent().has_value()) << "the SDK is told about consent only by ConsentAccept";
  // By the one-second test below, 60 frames make a second of game time, so this waits two. That is
  // long enough to catch a switch-on delayed as it is after ConsentAccept.
  Frames(120);
  EXPECT_EQ(heldBack->ActiveSelf(), c.heldBackOn) << "nothing more happens later";
}

// The generator names each test after its row, so the row names must be unique and hold only
// characters that GoogleTest accepts in test names.
INSTANTIATE_TEST_SUITE_P(Flows, ConsentTest, ::testing::ValuesIn(kConsentCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsentTest, ConsentAcceptStoresTellsInitialisesAndSwitchesOnOneSecondLater) {
  AdManager& manager = MakeConsentManager(true);
  // DoesNotApply with nothing stored is the table row that initialises nothing, which leaves all
  // the work to ConsentAccept.
  Sdk().NotifyInitialized(ConsentDialogState::DoesNotApply);
  Frames(1);
  ASSERT_EQ(Sdk().CountCalls("LoadRewardedAd"), 0);

  manager.ConsentAccept();
  EXPECT_EQ(Stored(), 1);
  EXPECT_EQ(Sdk().HasUserConsent(), std::optional<bool>(true));
  EXPECT_EQ(Sdk().CountCalls("LoadRewardedAd"), 1);
  EXPECT_TRUE(Sdk().IsBannerCreated(kBannerId));
  EXPECT_FALSE(heldBack->ActiveSelf());
  // A frame is a sixtieth of a second here: after 59 frames the object is still off, and the 60th
  // completes the second and switches it on. The formats, by contrast, were loaded inside
  // ConsentAccept itself.
  Frames(59);
  EXPECT_FALSE(heldBack->ActiveSelf()) << "one second of game time, not less";
  Frames(1);
  EXPECT_TRUE(heldBack->ActiveSelf());

  // Accepting again initialises nothing twice: one subscription, one retry per failure.
  manager.ConsentAccept();
  EXPECT_EQ(Sdk().CountCalls("LoadRewardedAd"), 1);
  // A second initialisation would have subscribed to the SDK's notices twice, and one failed load
  // would then record two retries. The fixture records retries without running them, so they can
  // be counted.
  Deliver(AdFormat::Rewarded, {Notice::LoadFailed}, kRewardId);
  EXPECT_EQ(retries.size(), 1u);
}

TEST_F(ConsentTest, TheQuestionIsOpenUntilAnsweredPutOffOrStoredAndCanBeAskedAgain) {
  AdManager& manager = MakeConsentManager(true);
  EXPECT_FALSE(manager.ShouldAskForConsent()) << "not before the SDK is ready";
  Sdk().NotifyInitialized(ConsentDialogState::Unknown);
  Sdk().DeliverNotices();
  EXPECT_TRUE(manager.ShouldAskForConsent());
  EXPECT_FALSE(manager.ConsentAskedAgain());

  // Postponing closes the question in memory only: the key stays absent and no format is loaded.
  manager.ConsentPostpone();
  EXPECT_FALSE(manager.ShouldAskForConsent()) << "put off for this run";
  EXPECT_EQ(Stored(), -1) << "nothing is stored by putting it off";
  EXPECT_EQ(Sdk().CountCalls("LoadRewardedAd"), 0);

  // Asking again reopens the question and also raises ConsentAskedAgain, which is false for the
  // first question of a run. ConsentAccept clears both.
  manager.AskForConsentAgain();
  EXPECT_TRUE(manager.ShouldAskForConsent());
  EXPECT_TRUE(manager.ConsentAskedAgain());
  manager.ConsentAccept();
  EXPECT_FALSE(manager.ShouldAskForConsent());
  EXPECT_FALSE(manager.ConsentAskedAgain());

  // A withdrawal forgets the stored consent and tells the SDK; the formats of this run stay.
  manager.ReviewConsent();
  // The withdrawal writes 0 and does not delete the key, since Stored would give -1 for an absent
  // one. By the table, a stored 0 does not stop a later start from initialising when the state is
  // Applies.
  EXPECT_EQ(Stored(), 0);
  EXPECT_EQ(Sdk().HasUserConsent(), std::optional<bool>(false));
  EXPECT_TRUE(manager.ShouldAskForConsent());
  EXPECT_EQ(Sdk().CountCalls("LoadRewardedAd"), 1);
}

TEST_F(ConsentTest, WithoutTheConsentFlowNobodyIsAsked) {
  AdManager& manager = MakeConsentManager(false);
  Sdk().NotifyInitialized(ConsentDialogState::Unknown);
  Sdk().DeliverNotices();
  EXPECT_FALSE(manager.ShouldAskForConsent());
  // With the flow off, even an explicit request must not open the question.
  manager.AskForConsentAgain();
  EXPECT_FALSE(manager.ShouldAskForConsent());
}

TEST_F(ConsentTest, WithoutDelayedInitialisationTheHeldBackObjectsStayOff) {
  // The setup is written out here because MakeConsentManager turns delayed initialisation on, and
  // this test needs it off with the same list of objects.
  heldBack = &Make("HeldBack");
  heldBack->SetActive(false);
  MakeManager([&](AdManager& m) {
    m._checkConsentFlow = true;
    m._delayInitialization = false;
    m._enableAfterInitialize = {heldBack};
  });
  Sdk().NotifyInitialized(ConsentDialogState::Applies);
  // Running frames also delivers the queued notice, as the load count below shows. 90 frames are
  // one and a half seconds, past the one-second wait used after ConsentAccept.
  Frames(90);
  EXPECT_EQ(Sdk().CountCalls("LoadRewardedAd"), 1);
  EXPECT_FALSE(heldBack->ActiveSelf());
}

// --- Queues ---------------------------------------------------------------------------------

TEST_F(AdsTest, QueuedActionsRunInOrderInTheNextFrameUpdateAndOnce) {
  MakeManager();
  std::vector<int> ran;
  // The counter is captured by value, so each action keeps its own number, while the result vector
  // is shared by reference.
  for (int i = 1; i <= 3; ++i) AdManager::ActionsToDo().Enqueue([&ran, i] { ran.push_back(i); });
  AdManager::ActionsToDo().Enqueue({});  // an empty entry is skipped
  EXPECT_TRUE(ran.empty()) << "nothing runs when appended";
  Frames(1);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(AdManager::ActionsToDo().Count(), 0u);
  // A second frame shows that the update removes what it has run: the size stays at 3.
  Frames(1);
  EXPECT_EQ(ran.size(), 3u);
}

TEST_F(AdsTest, AnActionAppendedDuringTheUpdateRunsInTheFollowingFrame) {
  MakeManager();
  std::vector<std::string> ran;
  // The first action has a background thread append another while the update runs them.
  AdManager::ActionsToDo().Enqueue([&] {
    ran.push_back("first " + std::to_string(engine::Time::FrameCount()));
    std::weak_ptr<Tamsel::Scripts::Ads::ActionQueue> queue = AdManager::ActionsToDoForBackground();
    // The thread gets only a weak pointer and locks it just for the append. If the queue were
    // already gone, the append would be skipped and no dead object touched.
    std::thread background([queue, &ran] {
      if (auto q = queue.lock()) q->Enqueue([&ran] { ran.push_back("from thread " + std::to_string(engine::Time::FrameCount())); });
    });
    // Joining inside the action ensures that the append happens while the update is still running
    // actions. It also means that the queue's lock must not be held while an action runs: the
    // thread would block in Enqueue and this join would never return.
    background.join();
  });
  AdManager::ActionsToDo().Enqueue([&] { ran.push_back("second " + std::to_string(engine::Time::FrameCount())); });
  Frames(2);
  // The thread's action was appended before the second one ran, yet it runs a frame later. The
  // update works through the actions that were waiting when it began.
  EXPECT_EQ(ran, (std::vector<std::string>{"first 1", "second 1", "from thread 2"}));
}

TEST_F(AdsTest, ActionsAppendedFromManyThreadsWhileFramesRunAreNeitherLostNorRunTwice) {
  MakeManager();
  constexpr int kThreads = 4, kEach = 500;
  // One counter for each action, sized in advance so that the vector never moves. The actions run
  // on the main thread inside Frames, so plain ints are enough.
  std::vector<int> runs(kThreads * kEach, 0);
  std::atomic<int> appended{0};
  std::weak_ptr<Tamsel::Scripts::Ads::ActionQueue> queue = AdManager::ActionsToDoForBackground();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        // Gives each action its own index from 0 to 1999; thread 2 with i = 7 gets 2 * 500 + 7 =
        // 1007.
        const int id = t * kEach + i;
        if (auto q = queue.lock()) q->Enqueue([&runs, id] { ++runs[static_cast<size_t>(id)]; });
        // Counted after the append, so once the total reaches 2000 every action is already in the
        // queue. The main thread runs frames until then, so draining and appending overlap.
        ++appended;
        if (i % 50 == 0) std::this_thread::yield();
      }
    });
  while (appended.load() < kThreads * kEach) Frames(1);
  for (auto& t : threads) t.join();
  // Runs what was appended after the last frame of the loop had taken its actions. A counter of 0
  // would then mean a lost action and 2 one that ran twice.
  Frames(1);
  for (size_t id = 0; id < runs.size(); ++id) ASSERT_EQ(runs[id], 1) << "action " << id;
}

// The routine does not run when it is created, only when the manager starts it. The name is taken
// by value and so lives in the coroutine, but the log is a reference and must outlive it.
engine::Routine Record(std::vector<std::string>& log, std::string name) {
  log.push_back(name + " started " + std::to_string(engine::Time::FrameCount()));
  co_await engine::NextFrame();
  log.push_back(name + " resumed " + std::to_string(engine::Time::FrameCount()));
}

TEST_F(AdsTest, QueuedRoutinesStartUnderTheManagerInOrder) {
  AdManager& manager = MakeManager();
  std::vector<std::string> log;
  AdManager::RoutinesToDo().push_back(Record(log, "a"));
  AdManager::RoutinesToDo().push_back(Record(log, "b"));
  EXPECT_TRUE(log.empty());
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a started 1", "b started 1"}));
  // Both routines have written their first line and are now waiting in NextFrame, so they count as
  // running although the queue is empty.
  EXPECT_EQ(manager.RunningCoroutineCount(), 2u);
  EXPECT_TRUE(AdManager::RoutinesToDo().empty());
  // They belong to the manager: its object going ends them.
  manager.gameObject().SetActive(false);
  // Either routine would have written its resumed line in these frames if it had survived, so a
  // size of 2 shows that both ended.
  Frames(2);
  EXPECT_EQ(log.size(), 2u);
}

}  // namespace
