#pragma once
// The screens scene of the screen tests plus the rewards: a wallet with its label and coin icon,
// the coin spawner with a coin template, a real win screen in the screen manager's plain slot,
// and, on request, an ad manager over the stand-in SDK in scripted mode.

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/prefab.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/ads/ad_manager.h"
#include "framework/ads/reward_ad.h"
#include "framework/ui/coin.h"
#include "framework/ui/coins_spawner.h"
#include "framework/ui/money.h"
#include "framework/ui/win_screen.h"
#include "kits/ads/ad_sdk.h"
#include "screens_fixture.h"

namespace rewardstest {

using Tamsel::UI::Scripts::CoinsBehaviour::Coin;
using Tamsel::UI::Scripts::CoinsBehaviour::CoinsSpawner;
using Tamsel::UI::Scripts::CoinsBehaviour::Money;
using Tamsel::UI::Scripts::WinScreen;

inline const std::string kRewardId = "reward-android";

inline engine::Prefab CoinTemplate() {
  return engine::Prefab("Coin", [](engine::GameObject& root) {
    engine::RectTransform::Of(root).SetSizeDelta({40.0f, 40.0f});
    root.AddComponent<engine::Image>().SetRaycastTarget(false);
    root.AddComponent<Coin>();
  });
}

class RewardsTest : public uiflowtest::ScreensTest {
 protected:
  /// The screens scene with the wallet, the spawner and the real win screen. Runs no frame.
  void MakeRewards(bool withWinScreen = true) {
    MakeScene();
    engine::GameObject& root = manager->gameObject();

    engine::GameObject& wallet = Make("Money", &root.transform());
    wallet.SetActive(false);
    engine::RectTransform::Of(wallet).SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
    walletIcon = &Make("WalletCoin", &wallet.transform());
    engine::RectTransform::Of(*walletIcon).SetAnchoredPosition({-20.0f, 0.0f});
    moneyLabel = &Make("MoneyText", &wallet.transform()).AddComponent<engine::Text>();
    money = &wallet.AddComponent<Money>();
    money->SetMoneyText(moneyLabel);
    money->SetCoinImage(walletIcon);
    wallet.SetActive(true);

    engine::GameObject& spawnerObject = Make("CoinsSpawner", &root.transform());
    engine::RectTransform::Of(spawnerObject).Stretch();
    coinStart = &Make("CoinStartPosition", &spawnerObject.transform());
    spawner = &spawnerObject.AddComponent<CoinsSpawner>();
    spawner->SetParts(CoinTemplate(), walletIcon, coinStart);

    if (withWinScreen) MakeWinScreen();
  }

  /// Fills the screen manager's plain win slot with a real win screen.
  void MakeWinScreen() {
    levelLabel = &Make("Level", &win->transform()).AddComponent<engine::Text>();
    engine::GameObject& rewardObject = Make("Reward", &win->transform());
    engine::RectTransform::Of(rewardObject).SetAnchoredPosition({0.0f, -100.0f});  // below the point it rises to
    rewardLabel = &rewardObject.AddComponent<engine::Text>();
    hint = &Make("Hint", &win->transform()).AddComponent<engine::Text>();
    doubleButton = &MakeButton("ClaimX2");
    noThanksButton = &MakeButton("NoThanks");
    winScreen = &win->AddComponent<WinScreen>();
    winScreen->SetParts(levelLabel, rewardLabel, {doubleButton, noThanksButton}, {hint});
    doubleButton->OnClick.Subscribe(this, [this] { winScreen->Claim(true); });
    noThanksButton->OnClick.Subscribe(this, [this] { winScreen->NoThanks(); });
  }

  engine::Button& MakeButton(const std::string& name) {
    engine::GameObject& object = Make(name, &win->transform());
    object.AddComponent<engine::Image>();
    return object.AddComponent<engine::Button>();
  }

  /// An ad manager with only the rewarded format, over the SDK in scripted mode, reported ready.
  Tamsel::Scripts::Ads::AdManager& MakeAds(bool rewards = true) {
    kits::ads::SdkBehaviour scripted;
    scripted.automatic = false;
    kits::ads::AdSdk::Instance().SetBehaviour(scripted);
    engine::GameObject& object = Make("AdManager");
    object.SetActive(false);
    auto& ads = object.AddComponent<Tamsel::Scripts::Ads::AdManager>();
    ads._sdkKey = "test-key";
    ads._rewards = rewards;
    ads._rewardsAdIdAndroid = kRewardId;
    object.SetActive(true);
    kits::ads::AdSdk::Instance().NotifyInitialized(kits::ads::ConsentDialogState::DoesNotApply);
    kits::ads::AdSdk::Instance().DeliverNotices();
    return ads;
  }

  /// The coins flying now, in creation order.
  std::vector<Coin*> FlyingCoins() const { return spawner->gameObject().GetComponentsInChildren<Coin>(); }
  std::vector<int32_t> CoinValues() const {
    std::vector<int32_t> values;
    for (Coin* c : FlyingCoins()) values.push_back(c->MoneyAmount());
    return values;
  }

  /// Frames until `seconds` of game time have passed from now.
  void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60.0 + 0.5)); }

  Money* money = nullptr;
  engine::Text* moneyLabel = nullptr;
  engine::GameObject* walletIcon = nullptr;
  engine::GameObject* coinStart = nullptr;
  CoinsSpawner* spawner = nullptr;
  WinScreen* winScreen = nullptr;
  engine::Text* levelLabel = nullptr;
  engine::Text* rewardLabel = nullptr;
  engine::Text* hint = nullptr;
  engine::Button* doubleButton = nullptr;
  engine::Button* noThanksButton = nullptr;
};

}  // namespace rewardstest
