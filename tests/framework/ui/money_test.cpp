// The balance and the coin flights: the split of an amount among coins, a coin's flight, the
// balance growing coin by coin, the wallet blink, and the win-screen payout that ends in the
// next level.

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/prefs.h"
#include "engine/motion/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "engine/view/camera.h"
#include "framework/flow/communicator.h"
#include "rewards_fixture.h"

namespace {

using namespace rewardstest;
using Tamsel::Scripts::Communicator;
using Tamsel::UI::Scripts::CoinsBehaviour::MoneyType;

// Follows money from a payout call to the stored balance. An animated payout is split into coins,
// and each coin adds its value to the real balance when it lands; the virtual amount is a separate
// sum that waits for the win screen. SpawnCoinsFromWinScreen empties that sum into coins, tracks
// only those, and asks for the next level once they are gone, which the tests see in
// loader->builds. Rewards must be built before anything is spawned, and frames must run for coins
// to land.
struct SplitCase {
  int32_t amount;
  int count;
  int32_t each;  // every coin but the last
  int32_t last;
};
void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.amount; }

class SplitTest : public RewardsTest, public ::testing::WithParamInterface<SplitCase> {};

// An amount up to 35 gives one coin per unit. Beyond that, each coin gets the whole quotient and
// the last one takes the rest: 100 / 35 is 2, so 34 coins carry 68 and the last carries 32. A
// single coin is itself the last, so its "each" value of 0 is not compared with anything.
const SplitCase kSplits[] = {
    {10, 10, 1, 1}, {20, 20, 1, 1}, {36, 35, 1, 2}, {100, 35, 2, 32}, {35, 35, 1, 1}, {1, 1, 0, 1},
};

TEST_P(SplitTest, AnAmountIsSplitAmongAtMost35CoinsThatAddUpAndLandInTheBalance) {
  const SplitCase& c = GetParam();
  MakeRewards();
  Frames(1);
  // Starting from 7 shows that coins add to the balance and do not overwrite it.
  money->SetRealAmount(7);
  spawner->Spawn(c.amount, false);
  const std::vector<int32_t> values = CoinValues();
  ASSERT_EQ(static_cast<int>(values.size()), c.count);
  for (size_t i = 0; i + 1 < values.size(); ++i) EXPECT_EQ(values[i], c.each) << "coin " << i;
  EXPECT_EQ(values.back(), c.last);
  EXPECT_EQ(std::accumulate(values.begin(), values.end(), 0), c.amount);
  EXPECT_EQ(spawner->PendingPayoutCoins(), 0u) << "only the win-screen payout is tracked";

  // The slowest coin lands after 1.3 s, so all of them are gone by 1.4 s.
  Seconds(1.4);
  EXPECT_TRUE(FlyingCoins().empty()) << "every coin has landed and gone";
  EXPECT_EQ(money->RealAmount(), 7 + c.amount);
  EXPECT_EQ(engine::Prefs::Current().GetInt("money"), 7 + c.amount);
  EXPECT_EQ(moneyLabel->GetText(), std::to_string(7 + c.amount));
}

INSTANTIATE_TEST_SUITE_P(Amounts, SplitTest, ::testing::ValuesIn(kSplits),
                         [](const auto& info) { return "Amount" + std::to_string(info.param.amount); });

TEST_F(RewardsTest, ZeroAndNegativeAmountsMakeNoCoinsAndPayNothing) {
  MakeRewards();
  Frames(1);
  for (int32_t amount : {0, -1, -40}) {
    spawner->Spawn(amount, false);
    EXPECT_TRUE(FlyingCoins().empty()) << amount;
    // 80 frames are just over 1.3 s, long enough for any coin to have landed.
    Frames(80);
    EXPECT_EQ(money->RealAmount(), 0) << amount;
  }
}

TEST_F(RewardsTest, CoinsScatterInTheScreenPlaneAndLandBetweenPointNineAndOnePointThreeSeconds) {
  MakeRewards();
  Frames(1);
  spawner->Spawn(35, false);
  for (Coin* coin : FlyingCoins()) {
    const engine::Vec3 side = coin->SideDirection();
    EXPECT_EQ(side.z, 0.0f);
    EXPECT_NEAR(glm::length(side), 1.0f, 1e-5f);
    EXPECT_GE(coin->SpeedCoefficient(), 0.6f);
    EXPECT_LE(coin->SpeedCoefficient(), 1.0f);
    const engine::Vec3 euler = engine::ToEuler(coin->transform().Rotation());
    // Euler angles may come back between 0 and 360, so a tilt of -90 reads as 270; taking off 360
    // restores the sign for the range check.
    const float tilt = euler.z > 180.0f ? euler.z - 360.0f : euler.z;
    EXPECT_NEAR(tilt, std::round(tilt), 1e-3f) << "a whole number of degrees";
    EXPECT_GE(tilt, -90.0f - 1e-3f);
    EXPECT_LE(tilt, 89.0f + 1e-3f);
    EXPECT_NEAR(euler.x, 0.0f, 1e-3f);
  }
  Seconds(0.85);
  EXPECT_EQ(FlyingCoins().size(), 35u) << "none lands before 0.9 s";
  EXPECT_EQ(money->RealAmount(), 0);
  // 0.85 + 0.5 = 1.35 s, just past the latest landing.
  Seconds(0.5);
  EXPECT_TRUE(FlyingCoins().empty());
  EXPECT_EQ(money->RealAmount(), 35);
}

TEST_F(RewardsTest, TheBalanceGrowsCoinByCoin) {
  MakeRewards();
  Frames(1);
  money->Add(MoneyType::Real, 30, true);
  std::vector<int32_t> seen;
  for (int i = 0; i < 90; ++i) {
    Frames(1);
    // Records a balance only when it differs from the last one, so the size of the list is the
    // number of distinct steps.
    if (seen.empty() || seen.back() != money->RealAmount()) seen.push_back(money->RealAmount());
  }
  EXPECT_EQ(seen.back(), 30);
  EXPECT_GT(seen.size(), 5u) << "many distinct steps on the way, not one jump";
}

TEST_F(RewardsTest, TheWalletBlinkIsNotRestartedByCoinsArrivingDuringIt) {
  MakeRewards();
  Frames(1);
  money->Blink();
  ASSERT_TRUE(money->IsBlinking());
  EXPECT_EQ(engine::Tween::CountOf(walletIcon->transform()), 1);
  Frames(2);
  const engine::Vec3 midScale = walletIcon->transform().LocalScale();
  money->Blink();
  money->Blink();
  EXPECT_EQ(engine::Tween::CountOf(walletIcon->transform()), 1) << "the running blink goes on alone";
  EXPECT_NE(midScale, engine::kVecOne) << "the punch has moved the icon";
  // Two frames before and six here make eight, past the six that a blink of 0.1 s takes.
  Frames(6);  // 0.1 s from the first blink
  EXPECT_FALSE(money->IsBlinking());
  EXPECT_EQ(walletIcon->transform().LocalScale(), engine::kVecOne);
  money->Blink();
  EXPECT_TRUE(money->IsBlinking()) << "a later coin blinks again";
}

// A balance at the top of its range stays there, whichever way the coins come.
TEST_F(RewardsTest, ABalanceAtItsLargestStaysThere) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  MakeRewards();
  Frames(1);
  money->SetRealAmount(kMax - 3);
  // The plain sum would pass the largest int32_t by 7, so the addition has to stop at the limit
  // instead of wrapping to a negative balance.
  money->Add(MoneyType::Real, 10, false);
  EXPECT_EQ(money->RealAmount(), kMax);
  // Animated coins add their values one at a time, so each landing has to respect the limit too.
  money->Add(MoneyType::Real, 10, true);
  Frames(120);  // the coins land
  EXPECT_EQ(money->RealAmount(), kMax);
  money->SetVirtualAmount(kMax);
  money->Add(MoneyType::Virtual, 10, true);
  EXPECT_EQ(money->VirtualAmount(), kMax);
}

TEST_F(RewardsTest, AmountsAndTheirPaths) {
  MakeRewards();
  EXPECT_EQ(moneyLabel->GetText(), "0") << "a fresh install shows 0";
  EXPECT_FALSE(engine::Prefs::Current().HasKey("money"));
  // Although animation is asked for, a virtual amount is added at once and makes no coins, as the
  // check for flying coins below confirms.
  money->Add(MoneyType::Virtual, 10, true);
  EXPECT_EQ(money->VirtualAmount(), 10);
  EXPECT_EQ(money->RealAmount(), 0);
  money->Add(MoneyType::Real, 4, false);
  EXPECT_EQ(money->RealAmount(), 4) << "without animation at once";
  EXPECT_TRUE(FlyingCoins().empty());
  money->TestAddMoney();
  EXPECT_EQ(FlyingCoins().size(), 5u);
  EXPECT_EQ(money->RealAmount(), 4) << "with animation as the coins land";
  for (int i = 0; i < 20; ++i) {
    const int32_t before = money->VirtualAmount();
    money->TestVirtualAddMoney();
    // The amount is drawn at random, so only its range of 5 to 29 can be checked, over twenty
    // draws.
    EXPECT_GE(money->VirtualAmount() - before, 5);
    EXPECT_LE(money->VirtualAmount() - before, 29);
  }
}

TEST_F(RewardsTest, TheBalanceIsShownFromTheStoreWhenTheWalletWakes) {
  // Stored before the wallet is built, because the label is filled from the store as the wallet
  // wakes.
  engine::Prefs::Current().SetInt("money", 123);
  MakeRewards();
  EXPECT_EQ(moneyLabel->GetText(), "123");
}

// --- The win-screen payout ------------------------------------------------------------------

TEST_F(RewardsTest, ThePayoutEndsInTheNextLevelOnceEveryCoinHasLanded) {
  MakeRewards(false);
  Frames(1);
  const int builds = loader->builds;
  money->SetVirtualAmount(10);
  spawner->SpawnCoinsFromWinScreen();
  EXPECT_EQ(money->VirtualAmount(), 0) << "taken out at once";
  EXPECT_EQ(spawner->PendingPayoutCoins(), 10u);
  int landedBeforeNext = -1;
  // Notes the balance at the moment the next level loads, which shows that all ten coins were
  // credited first.
  Communicator::Instance().OnLevelPrefabLoad.Subscribe(this, [&] { landedBeforeNext = money->RealAmount(); });
  int lastCoinGone = -1, nextLevel = -1;
  // The limit of 120 frames ends the loop even if no next level comes; nextLevel then stays -1 and
  // the checks below fail.
  for (int frame = 1; frame <= 120 && nextLevel < 0; ++frame) {
    Frames(1);
    if (!FlyingCoins().empty()) {
      EXPECT_EQ(loader->builds, builds) << "no next level while a coin flies";
    }
    if (FlyingCoins().empty() && lastCoinGone < 0) lastCoinGone = frame;
    if (loader->builds > builds) nextLevel = frame;
  }
  EXPECT_EQ(loader->builds, builds + 1);
  // 0.9 s at 60 frames per second is 54 frames.
  EXPECT_GE(nextLevel, 54) << "not before the first coins could land (0.9 s)";
  EXPECT_LE(nextLevel - lastCoinGone, 1) << "the wait tests once per frame";
  EXPECT_EQ(landedBeforeNext, 10);
  Frames(120);
  EXPECT_EQ(loader->builds, builds + 1) << "exactly once";
  EXPECT_EQ(spawner->PendingPayoutCoins(), 0u);
}

TEST_F(RewardsTest, APayoutOfNothingMovesOnAtOnce) {
  MakeRewards(false);
  Frames(1);
  for (int32_t pending : {0, -5}) {
    // Read anew for each amount, since the previous pass has already moved on by a level.
    const int builds = loader->builds;
    money->SetVirtualAmount(pending);
    spawner->SpawnCoinsFromWinScreen();
    EXPECT_EQ(loader->builds, builds + 1) << pending << ": in the same call";
    EXPECT_TRUE(FlyingCoins().empty());
    // A negative sum is cleared as well and is not taken out of the real balance.
    EXPECT_EQ(money->VirtualAmount(), 0);
    EXPECT_EQ(money->RealAmount(), 0);
  }
}

TEST_F(RewardsTest, OnlyTheWinScreenCoinsAreWaitedFor) {
  MakeRewards(false);
  Frames(1);
  const int builds = loader->builds;
  money->SetVirtualAmount(10);
  spawner->SpawnCoinsFromWinScreen();
  // The win-screen coins land by 1.3 s. Coins added at 0.6 s land between 1.5 and 1.9 s, so they
  // are still flying when the next level is due.
  Seconds(0.6);
  money->Add(MoneyType::Real, 20, true);  // these fly until about 1.9 s
  while (loader->builds == builds) Frames(1);
  EXPECT_FALSE(FlyingCoins().empty()) << "the other payout still flies when the next level comes";
  Seconds(1.5);
  EXPECT_EQ(money->RealAmount(), 30);
  // The later landing of the other 20 must not ask for another level.
  EXPECT_EQ(loader->builds, builds + 1);
}

TEST_F(RewardsTest, ClosingTheGameWhileCoinsFlyKeepsOnlyTheLandedOnes) {
  MakeRewards(false);
  Frames(1);
  money->SetVirtualAmount(20);
  spawner->SpawnCoinsFromWinScreen();
  int32_t landed = 0;
  while ((landed = money->RealAmount()) == 0) Frames(1);
  // The loop stops at the first credited coin. An amount of 20 makes 20 coins worth 1 each, with
  // landings spread over 0.4 s, so others are still in the air when the game closes.
  Restart();
  const int32_t kept = engine::Prefs::Current().GetInt("money");
  EXPECT_EQ(kept, landed);
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, 20);
}

// --- Coins from a world position ------------------------------------------------------------

class WorldPointTest : public RewardsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WorldPointTest, CoinsStartWhereTheWorldPointIsSeenOnScreen) {
  const bool cameraCanvas = GetParam();
  MakeRewards(false);
  engine::GameObject& mainObject = Make("Main Camera");
  mainObject.SetTag(std::string(engine::Camera::kMainCameraTag));
  mainObject.transform().SetPosition({0.0f, 10.0f, -10.0f});
  mainObject.transform().SetEulerAngles({45.0f, 0.0f, 0.0f});
  engine::Camera& main = mainObject.AddComponent<engine::Camera>();
  if (cameraCanvas) {
    engine::GameObject& uiObject = Make("UI Camera");
    // Far from the main camera, so a coin's own world position has nothing in common with the
    // point it came from; only the place on screen can match.
    uiObject.transform().SetPosition({0.0f, -1000.0f, 0.0f});
    auto& ui = uiObject.AddComponent<engine::Camera>();
    ui.SetOrthographic(true);
    auto* canvas = manager->GetComponent<engine::Canvas>();
    canvas->SetRenderMode(engine::CanvasRenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(&ui);
    canvas->SetPlaneDistance(10.0f);
  }
  Frames(1);
  const engine::Vec3 world{2.0f, 0.0f, 4.0f};
  // Worked out with the main camera, which sees the world point, whichever way the canvas is
  // drawn.
  const engine::Vec3 expected = main.WorldToScreenPoint(world);
  money->Add(7, world);
  // Checked before another frame runs, while the coins are still at their starting point.
  const auto coins = FlyingCoins();
  ASSERT_EQ(coins.size(), 7u);
  for (Coin* coin : coins) {
    const engine::Vec2 seen = engine::UiSystem::ScreenCenter(engine::RectTransform::Of(coin->gameObject()));
    EXPECT_NEAR(seen.x, expected.x, 0.5f);
    EXPECT_NEAR(seen.y, expected.y, 0.5f);
  }
  EXPECT_EQ(spawner->PendingPayoutCoins(), 0u);
  Seconds(1.4);
  EXPECT_EQ(money->RealAmount(), 7);
}

INSTANTIATE_TEST_SUITE_P(Canvases, WorldPointTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "CameraCanvas" : "Overlay"; });

}  // namespace
