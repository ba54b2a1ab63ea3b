#pragma once
// Creates the coins of a payout as its own children and splits the amount among them: at most
// 35 coins, n - 1 of them carrying amount / n and the last the rest, so the values always add
// up to the amount. Each landing coin adds its value to the balance and blinks the wallet.
//
// The win screen's payout (SpawnCoinsFromWinScreen) pays the whole pending amount and, once
// every one of its coins has landed, asks the hub for the next level. Only those coins are
// waited for; coins of other payouts fly on their own.
//
// Reached through CoinsSpawner::Instance, set when it is created.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/prefab.h"
#include "engine/core/routine.h"
#include "engine/ui/rect_transform.h"
#include "framework/ui/coin.h"

namespace Tamsel::UI::Scripts::CoinsBehaviour {

class CoinsSpawner final : public engine::Component {
 public:
  static inline engine::Handle<CoinsSpawner> Instance;
  /// Most coins made for one amount.
  static constexpr int32_t MaximalCoinsCount = 35;

  /// Scene data: the coin template (its root carries a Coin), the wallet coin icon where the
  /// coins land, and where they appear.
  void SetParts(engine::Prefab coinPrefab, engine::GameObject* mainCoin, engine::GameObject* coinStartPosition);

  /// Coins from the start point. With `shouldWaitTillEnd` they belong to the win-screen payout.
  void Spawn(int32_t moneyAmount, bool shouldWaitTillEnd);
  /// Coins from the screen point onto which `position` (a world position) projects through the
  /// main camera, seen on the spawner's rect through the UI camera (the first camera not tagged
  /// "MainCamera"; none for an overlay interface). Without a main camera they start at the
  /// middle of the spawner's rect.
  void Spawn(int32_t moneyAmount, engine::Vec3 position);
  /// Pays out the whole pending amount, then (once its coins have landed) the next level.
  void SpawnCoinsFromWinScreen();

  /// A coin landed: its value goes to the balance at once, and the wallet blinks.
  void OnGetCoin(int32_t amount);

  /// Coins of the win-screen payout still flying (destroyed ones read absent).
  size_t PendingPayoutCoins() const;

 protected:
  void Awake() override;

 private:
  /// The split; `localPoint`, when given, is each coin's anchored position.
  void SpawnCoins(int32_t moneyAmount, bool shouldWaitTillEnd, const engine::Vec2* localPoint);
  engine::Routine WaitForAllCoinsDisappear();

  engine::Prefab _coinPrefab;
  engine::Handle<engine::GameObject> _mainCoin;
  engine::Handle<engine::GameObject> _coinStartPosition;
  std::vector<engine::Handle<Coin>> _coins;
  engine::Handle<engine::RectTransform> _rectTransform;
};

}  // namespace Tamsel::UI::Scripts::CoinsBehaviour
