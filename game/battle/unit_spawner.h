#pragma once
// Owns the lanes of the current match. For now it records the tower pairs that level
// construction joins, lays each pair's bridge, and drops the lanes when the game ends.

#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace BattleBehaviour {

class ShopTower;

class UnitSpawner final : public engine::Component {
 public:
  struct Lane {
    engine::Handle<ShopTower> player;
    engine::Handle<ShopTower> enemy;
  };

  /// Joins `player` to `enemy` as a lane and lays the player tower's bridge to the enemy
  /// tower's spawn point.
  void AddBridge(ShopTower& player, ShopTower& enemy);
  const std::vector<Lane>& Bridges() const { return _bridges; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void OnGameEnd() { _bridges.clear(); }
  std::vector<Lane> _bridges;
};

}  // namespace BattleBehaviour
