#pragma once
// One flying coin of a payout (a UI element made from the coin template). When created it picks
// a random direction in the screen plane, a random speed and a random tilt; Initialize then
// flies it a short way along that direction (0.3 s) and on into the wallet (0.6 to 1 s, pulling
// back before it rushes in). On arrival it raises OnGetCoin once with its value, drops every
// subscriber and destroys its object.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"

namespace Tamsel::UI::Scripts::CoinsBehaviour {

class Coin final : public engine::Component {
 public:
  static constexpr float kSideSeconds = 0.3f;

  /// Once, with the coin's value, when it lands.
  engine::Event<int32_t> OnGetCoin;

  /// Starts the flight to `mainCoinPosition` (a world position) carrying `amount`.
  void Initialize(engine::Vec3 mainCoinPosition, int32_t amount);

  engine::Vec3 SideDirection() const { return _sideDirection; }
  float SpeedCoefficient() const { return _speedCoefficient; }
  int32_t MoneyAmount() const { return _moneyAmount; }

 protected:
  /// Runs when the copy is made, before Initialize.
  void Awake() override;

 private:
  void FlyToWallet();
  void Arrive();

  engine::Vec3 _mainCoinPosition{0.0f};
  engine::Vec3 _sideDirection{1.0f, 0.0f, 0.0f};
  float _speedCoefficient = 1.0f;
  int32_t _moneyAmount = 0;
};

}  // namespace Tamsel::UI::Scripts::CoinsBehaviour
