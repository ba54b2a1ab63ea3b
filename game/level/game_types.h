#pragma once
// Kinds shared by every part of the game.

namespace UnitsBehaviour {
/// Side of a tower or unit.
enum class PlayerType { Player = 0, Enemy = 1 };
/// Kind of a unit; `Tower` names towers only, and damage tables are keyed by the target's kind.
enum class UnitType { Archer = 0, Warrior = 1, Spearman = 2, Tower = 3 };
}  // namespace UnitsBehaviour

namespace ResourceBehaviour {
enum class ResourceType { Iron = 0, Stone = 1, Wood = 2 };

inline const char* ResourceName(ResourceType t) {
  switch (t) {
    case ResourceType::Iron: return "Iron";
    case ResourceType::Stone: return "Stone";
    case ResourceType::Wood: return "Wood";
  }
  return "?";
}
}  // namespace ResourceBehaviour
