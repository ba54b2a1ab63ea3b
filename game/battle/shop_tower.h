#pragma once
// A tower of either side: what the opposing units finally attack, where units of its side
// appear, and for the player the shop whose purchases are paid from the backpack. The first
// tower of either side to fall decides the level: an enemy tower makes the player win, a player
// tower makes the player lose. Once the game has ended, a falling tower decides nothing.

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/prefab.h"
#include "game/battle/damageable.h"
#include "game/level/game_types.h"

namespace engine {
class HealthBar;
}
namespace Tamsel::Scripts {
class Communicator;
}
namespace UnitsBehaviour {
class UnitInfo;
namespace Units {
class Unit;
}
}  // namespace UnitsBehaviour

namespace BattleBehaviour {

class UnitSpawner;

class ShopTower : public engine::Component, public UnitsBehaviour::IDamageable {
 public:
  // Scene data, set by the tower's template.
  /// Where the resource pieces of a purchase land.
  engine::Handle<engine::GameObject> CollectionPoint;
  /// Where this tower's units appear; for an enemy tower also where the bridge ends.
  engine::Handle<engine::GameObject> SpawnPoint;
  UnitsBehaviour::PlayerType PlayerType = UnitsBehaviour::PlayerType::Player;
  int _maxHealth = 100;
  /// The tower's model, whose scale shakes when a paid piece arrives.
  engine::Handle<engine::GameObject> _tower;
  /// Shown on about 70 % of the hits the tower survives; must hold at least one.
  std::vector<engine::Prefab> _effectsOnHit;
  /// The unit kinds this tower sells and spawns; the first record of a kind is the one used.
  std::vector<std::shared_ptr<const UnitsBehaviour::UnitInfo>> _unitInfos;

  /// Charges the player's backpack the price of one unit of `unitType`. `unitInfo` gets the
  /// record in every case (null when the tower offers no such kind: then nothing is charged).
  bool TryBuy(UnitsBehaviour::UnitType unitType, std::shared_ptr<const UnitsBehaviour::UnitInfo>& unitInfo);
  /// A paid piece has landed at CollectionPoint: the model shakes, unless it already is.
  void OnCollectResource();
  /// Creates one unit of `unitType` for this tower's side on its lane, without any payment.
  UnitsBehaviour::Units::Unit* SpawnUnit(UnitsBehaviour::UnitType unitType);

  // IDamageable.
  void TakeDamage(int damage) override;
  bool IsAlive() const override { return _currentHealth > 0; }
  engine::Transform& Transform() const override;
  UnitsBehaviour::UnitType UnitType() const override { return UnitsBehaviour::UnitType::Tower; }

  int CurrentHealth() const { return _currentHealth; }
  bool IsPlayingEffect() const { return _isPlayingEffect; }
  bool IsEndGame() const { return _isEndGame; }

 protected:
  /// Full health, the scene's spawner, the health bar hidden.
  void Awake() override;
  /// Subscribes to the hub's game end.
  void Start() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<const UnitsBehaviour::UnitInfo> FindRecord(UnitsBehaviour::UnitType unitType) const;
  void Die();
  void OnGameEnd() { _isEndGame = true; }

  bool _isPlayingEffect = false;
  int _currentHealth = 0;
  engine::Handle<UnitSpawner> _unitSpawner;
  engine::Handle<engine::HealthBar> _progressBar;
  bool _isEndGame = false;
  engine::Handle<Tamsel::Scripts::Communicator> _hub;  // the hub subscribed to, at Start
};

}  // namespace BattleBehaviour
