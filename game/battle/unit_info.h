#pragma once
// The catalogue record of one unit kind: its two templates (player side, enemy side), its price,
// its damage table, and the numbers unit behaviour reads. Authored data (content/data/Units/),
// shared by every unit, tower, button and the enemy AI, read-only while the game runs.

#include <map>
#include <memory>

#include "engine/core/prefab.h"
#include "engine/core/result.h"
#include "game/battle/resource_info.h"
#include "game/level/game_types.h"

namespace UnitsBehaviour {

/// A plain pair of a resource kind and an amount. The record keeps the same two facts itself.
struct UnitPrice {
  UnitPrice(ResourceBehaviour::ResourceType resourceType, int price) : ResourceType(resourceType), Price(price) {}
  ResourceBehaviour::ResourceType ResourceType;
  int Price;
};

class UnitInfo {
 public:
  /// Archer, Warrior or Spearman; Tower names no record.
  UnitsBehaviour::UnitType UnitType = UnitsBehaviour::UnitType::Archer;
  engine::Prefab PlayerPrefab;
  engine::Prefab EnemyPrefab;
  /// The resource that pays for the unit, and the template of one flying piece of it.
  std::shared_ptr<const ResourceBehaviour::ResourceInfo> ResourceInfo;
  /// Units of that resource per unit; also the number of pieces a purchase flies.
  int Price = 0;
  /// Health points one hit takes from a target of each kind (Tower included). Empty when new.
  std::map<UnitsBehaviour::UnitType, int> _damage;
  /// Seconds from the start of one attack cycle to the next look for a target.
  float AttackTime = 1.0f;
  /// A walking unit stops and attacks once its target is nearer than this.
  float AttackDistance = 1.0f;
  /// Top walking speed, world units per second.
  float Speed = 1.0f;
  /// Full and starting health.
  int Health = 1;

  /// PlayerPrefab for Player, EnemyPrefab for Enemy, null for any other value.
  const engine::Prefab* GetPrefab(UnitsBehaviour::PlayerType playerType) const;
  /// The table's entry for `enemyUnitType`, as stored. A kind the table does not hold is a data
  /// error: the result names the record and the kind instead of a number.
  [[nodiscard]] engine::Result<int> GetDamageAmount(UnitsBehaviour::UnitType enemyUnitType) const;
  /// What the editor does when it validates a record: an empty damage table gets one entry of 0
  /// per kind (Archer, Warrior, Spearman, Tower); a table holding any entry is left alone.
  void Validate();
};

const char* UnitTypeName(UnitsBehaviour::UnitType type);

}  // namespace UnitsBehaviour
