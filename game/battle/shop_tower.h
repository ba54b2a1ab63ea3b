#pragma once
// A tower of either side. For now what level construction needs: its side and its points.
// Health, purchases and the level's decision come with the battle.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/level/game_types.h"

namespace BattleBehaviour {

class ShopTower : public engine::Component {
 public:
  /// Where the resource pieces of a purchase land.
  engine::Handle<engine::GameObject> CollectionPoint;
  /// Where this tower's units appear; for an enemy tower also where the bridge ends.
  engine::Handle<engine::GameObject> SpawnPoint;
  UnitsBehaviour::PlayerType PlayerType = UnitsBehaviour::PlayerType::Player;
  int _maxHealth = 100;
  /// The tower's model.
  engine::Handle<engine::GameObject> _tower;
};

}  // namespace BattleBehaviour
