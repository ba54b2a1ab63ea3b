#pragma once
// The coin balance: the persisted real amount (shown on the wallet label) and, after a won
// level, the pending virtual amount that the win screen pays out as coin flights. The wallet
// icon blinks for every coin that lands. The game only ever adds to the balance.
//
// Reached through Money::Instance, set when it is created. The hub pays the win reward
// through IWallet.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "framework/flow/hub_links.h"
#include "framework/flow/money_type.h"

namespace Tamsel::UI::Scripts::CoinsBehaviour {

class Money final : public engine::Component, public Tamsel::Scripts::IWallet {
 public:
  static inline engine::Handle<Money> Instance;

  /// Scene data: the label of the balance.
  void SetMoneyText(engine::Text* label) { _moneyText = label; }
  /// Scene data: the wallet icon that blinks when a coin lands.
  void SetCoinImage(engine::GameObject* icon) { _coinImage = icon; }

  /// The pending reward; in memory only.
  int32_t VirtualAmount() const { return _virtualAmount; }
  void SetVirtualAmount(int32_t amount) { _virtualAmount = amount; }
  /// The balance, kept under "money" in the preference store (0 when absent).
  int32_t RealAmount() const;
  /// Writes the balance, then shows what the store holds on the label.
  void SetRealAmount(int32_t amount);

  /// Virtual: added to the pending reward. Real with `showAnimation`: paid as coin flights
  /// from the spawner's start point, the balance growing as each coin lands. Real without:
  /// added at once.
  void Add(MoneyType moneyType, int32_t amount, bool showAnimation) override;
  /// Coin flights from the screen point onto which `spawnPoint` (a world position) projects.
  void Add(int32_t amount, engine::Vec3 spawnPoint);

  /// Punches the wallet icon's scale; a blink under way is not restarted.
  void Blink();
  bool IsBlinking() const { return _isBlinking; }

  /// Developer operations: 5 real coins with flights; 5 to 29 pending coins.
  void TestAddMoney();
  void TestVirtualAddMoney();

 protected:
  /// Becomes Instance and shows the balance.
  void Awake() override;

 private:
  engine::Handle<engine::Text> _moneyText;
  engine::Handle<engine::GameObject> _coinImage;
  engine::Vec3 _blinkStrength{0.5f, 0.5f, 0.0f};
  bool _isBlinking = false;
  int32_t _virtualAmount = 0;
};

}  // namespace Tamsel::UI::Scripts::CoinsBehaviour
