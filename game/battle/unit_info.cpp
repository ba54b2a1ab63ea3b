/*
 * Answers questions about one unit record: the template for a side, the damage to a target kind,
 * the name of a kind. Validate decides what GetDamageAmount says about a record without a table,
 * which is 0 for each kind and not an error.
 */
#include "game/battle/unit_info.h"

#include <string>

namespace UnitsBehaviour {

const char* UnitTypeName(UnitsBehaviour::UnitType type) {
  switch (type) {
    case UnitsBehaviour::UnitType::Archer: return "Archer";
    case UnitsBehaviour::UnitType::Warrior: return "Warrior";
    case UnitsBehaviour::UnitType::Spearman: return "Spearman";
    case UnitsBehaviour::UnitType::Tower: return "Tower";
  }
  // Reached only by a value outside the enum, such as a cast number.
  return "?";
}

const engine::Prefab* UnitInfo::GetPrefab(UnitsBehaviour::PlayerType playerType) const {
  switch (playerType) {
    case UnitsBehaviour::PlayerType::Player: return &PlayerPrefab;
    case UnitsBehaviour::PlayerType::Enemy: return &EnemyPrefab;
  }
  return nullptr;
}

engine::Result<int> UnitInfo::GetDamageAmount(UnitsBehaviour::UnitType enemyUnitType) const {
  auto it = _damage.find(enemyUnitType);
  // A stored 0 is a valid answer; only a kind with no entry is an error. With {Archer: 5}, asking
  // for Warrior fails even after Validate.
  if (it == _damage.end())
    return engine::Error{std::string("the damage table of the ") + UnitTypeName(UnitType) + " record has no entry for " +
                         UnitTypeName(enemyUnitType)};
  return it->second;
}

void UnitInfo::Validate() {
  if (!_damage.empty()) return;
  for (auto type : {UnitsBehaviour::UnitType::Archer, UnitsBehaviour::UnitType::Warrior,
                    UnitsBehaviour::UnitType::Spearman, UnitsBehaviour::UnitType::Tower})
    _damage.emplace(type, 0);
}

}  // namespace UnitsBehaviour
