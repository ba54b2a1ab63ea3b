#pragma once
// Owns the lanes of the current match and creates units at towers. One per scene, on the level
// loader's object; units it creates are children of its own object, not of a level.

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace UnitsBehaviour {
class UnitInfo;
namespace Units {
class Unit;
}
}  // namespace UnitsBehaviour

namespace BattleBehaviour {

class Bridge;
class ShopTower;

class UnitSpawner final : public engine::Component {
 public:
  /// The two towers of a lane.
  struct Lane {
    engine::Handle<ShopTower> player;
    engine::Handle<ShopTower> enemy;
  };

  /// Makes a lane for the pair (which lays the player tower's bridge) and appends it. Called by
  /// the level loader for every pair of towers it joins.
  void AddBridge(ShopTower& player, ShopTower& enemy);
  /// Creates a unit of `unitInfo`'s kind from the template of the tower's side at the tower's
  /// SpawnPoint, with no rotation, below this object, and starts it on the tower's lane. Looks
  /// for the lane first: with none (after game end) nothing is created. Returns the unit, or
  /// null when nothing was started (the reason is logged).
  UnitsBehaviour::Units::Unit* Spawn(const UnitsBehaviour::UnitInfo& unitInfo, ShopTower& shopTower);

  /// Destroys at once every unit it created, living or a body, and every arrow in the scene,
  /// and forgets its lanes: what a level leaves behind when the next one is built.
  void Clear();

  /// The lanes of the current match, in the order added.
  const std::vector<std::shared_ptr<Bridge>>& Lanes() const { return _bridges; }
  /// The same, as tower pairs.
  std::vector<Lane> Bridges() const;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void OnGameEnd() { _bridges.clear(); }
  std::vector<std::shared_ptr<Bridge>> _bridges;
};

}  // namespace BattleBehaviour
