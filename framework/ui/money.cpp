#include "framework/ui/money.h"

#include <string>

#include "engine/core/prefs.h"

namespace Tamsel::UI::Scripts::CoinsBehaviour {

namespace {
constexpr const char* kMoneyKey = "money";
}

void Money::Awake() { Instance = this; }

int32_t Money::RealAmount() const { return engine::Prefs::Current().GetInt(kMoneyKey, 0); }

void Money::SetRealAmount(int32_t amount) {
  engine::Prefs::Current().SetInt(kMoneyKey, amount);
  if (engine::Text* label = _moneyText.Get()) label->SetText(std::to_string(RealAmount()));
}

void Money::Add(MoneyType moneyType, int32_t amount, bool showAnimation) {
  (void)showAnimation;  // no coin flights yet: a real payment lands at once either way
  if (moneyType == MoneyType::Virtual)
    _virtualAmount += amount;
  else
    SetRealAmount(RealAmount() + amount);
}

}  // namespace Tamsel::UI::Scripts::CoinsBehaviour
