/*
 * Keeps the real balance in the preference store and the pending reward in memory, and rewrites
 * the label from the store after each write. Real additions with a flight are handed to the coin
 * spawner, which leaves the balance untouched here; without a spawner the amount is booked
 * directly, so it is not lost.
 */
#include "framework/ui/money.h"

#include <string>

#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/motion/tween.h"
#include "framework/ui/coins_spawner.h"

namespace Tamsel::UI::Scripts::CoinsBehaviour {

namespace {
constexpr const char* kMoneyKey = "money";
constexpr float kBlinkSeconds = 0.1f;
// Registers the key's rule during static initialisation; the comma expression yields true so that
// the call can serve as an initialiser.
[[maybe_unused]] const bool kRuleRegistered = (engine::Prefs::Register(kMoneyKey, engine::PrefsRule::Int(0)), true);
}  // namespace

void Money::Awake() {
  Instance = this;
  if (engine::Text* label = _moneyText.Get()) label->SetText(std::to_string(RealAmount()));
}

int32_t Money::RealAmount() const { return engine::Prefs::Current().GetInt(kMoneyKey, 0); }

void Money::SetRealAmount(int32_t amount) {
  engine::Prefs::Current().SetInt(kMoneyKey, amount);
  if (engine::Text* label = _moneyText.Get()) label->SetText(std::to_string(RealAmount()));
}

void Money::Add(MoneyType moneyType, int32_t amount, bool showAnimation) {
  if (moneyType == MoneyType::Virtual) {
    // Stops at the integer limit instead of overflowing. `showAnimation` plays no part for virtual
    // money.
    _virtualAmount = engine::SaturatingAdd(_virtualAmount, amount);
    return;
  }
  CoinsSpawner* spawner = CoinsSpawner::Instance.Get();
  if (showAnimation && spawner != nullptr)
    spawner->Spawn(amount, false);
  else
    SetRealAmount(engine::SaturatingAdd(RealAmount(), amount));  // also when there is no spawner to fly the coins
}

void Money::Add(int32_t amount, engine::Vec3 spawnPoint) {
  if (CoinsSpawner* spawner = CoinsSpawner::Instance.Get())
    spawner->Spawn(amount, spawnPoint);
  else
    SetRealAmount(engine::SaturatingAdd(RealAmount(), amount));
}

void Money::Blink() {
  if (_isBlinking) return;
  engine::GameObject* icon = _coinImage.Get();
  // Checked before the flag is raised: without an icon no tween would ever lower it again, and
  // later blinks would be refused.
  if (icon == nullptr) return;
  _isBlinking = true;
  // The callback holds a handle, not `this`, because the tween may complete after this component
  // is gone.
  const engine::Handle<Money> self(this);
  engine::Tween::PunchScale(icon->transform(), _blinkStrength, kBlinkSeconds, 1, 0.0f).OnComplete([self] {
    if (Money* money = self.Get()) money->_isBlinking = false;
  });
}

void Money::TestAddMoney() { Add(MoneyType::Real, 5, true); }

void Money::TestVirtualAddMoney() { _virtualAmount += engine::Random::Range(5, 30); }

}  // namespace Tamsel::UI::Scripts::CoinsBehaviour
