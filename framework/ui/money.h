#pragma once
// The coin balance, for now only what the hub needs: the pending reward of a won level and the
// persisted balance. The coin flights, the label and the wallet blink come with the rest of the
// money and coins; until then an animated real payment is added at once.

#include <cstdint>

#include "engine/core/component.h"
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

  /// The pending reward; in memory only.
  int32_t VirtualAmount() const { return _virtualAmount; }
  void SetVirtualAmount(int32_t amount) { _virtualAmount = amount; }
  /// The balance, kept under "money" in the preference store (0 when absent).
  int32_t RealAmount() const;
  void SetRealAmount(int32_t amount);

  void Add(MoneyType moneyType, int32_t amount, bool showAnimation) override;

 protected:
  void Awake() override;

 private:
  engine::Handle<engine::Text> _moneyText;
  int32_t _virtualAmount = 0;
};

}  // namespace Tamsel::UI::Scripts::CoinsBehaviour
