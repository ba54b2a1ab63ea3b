#pragma once
// Turns a click on a shop button into a unit. A purchase is charged at once; then the price is
// shown flying, one resource piece per unit of price, from the character to the tower, and the
// unit appears when the last piece lands. Every paid purchase runs on its own beside the others.
//
// Sits on the player's character; its presence there is also how a shop zone tells the
// character from everything else that walks through it. Scene data: `_spawnPoint`, a point on
// the character that moves with it.
//
// A purchase belongs to the character, not to the shop: leaving the zone, closing the panel or
// the end of the game does not stop it. Only disabling or destroying the character does; pieces
// already on their way still land, later ones are never sent, and the price stays paid.

#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/level/game_types.h"

namespace engine {
class GameObject;
}
namespace UnitsBehaviour {
class UnitInfo;
}
namespace BattleBehaviour {
class ShopTower;
}

namespace Shop {

class BuyingProcessor final : public engine::Component {
 public:
  /// Scene data: where every piece starts, read when that piece is sent.
  engine::Handle<engine::GameObject> _spawnPoint;
  /// Seconds of game time between two pieces of one purchase. A double: 0.3f is a little more
  /// than 0.3, enough for every wait to run a frame long on the 1/60 s clock.
  double _spawnDelay = 0.3;

  /// Has `shopTower` charge the backpack for one unit of `unitType`; when paid, sends the
  /// pieces. A purchase that cannot be paid changes nothing.
  void TryBuy(BattleBehaviour::ShopTower& shopTower, UnitsBehaviour::UnitType unitType);

  /// Every piece flies this many seconds on an arc this high, so pieces land in the order they
  /// left, and the unit appears (price - 1) * `_spawnDelay` + kFlightTime after the click.
  static constexpr float kFlightTime = 1.0f;
  static constexpr float kJumpPower = 1.0f;

  /// Purchases paid since this processor was created (the tutorial's pointer reads it).
  int PaidPurchases() const { return _paidPurchases; }

 private:
  /// One piece per unit of price, `_spawnDelay` apart; the last one's landing spawns the unit.
  engine::Routine PartsSpawner(std::shared_ptr<const UnitsBehaviour::UnitInfo> unitInfo,
                               engine::Handle<BattleBehaviour::ShopTower> shopTower);

  int _paidPurchases = 0;
};

}  // namespace Shop
