#pragma once
// A lane: one player tower joined to one enemy tower, with the living units each of them has
// sent onto it, in the order they joined. Units fight only along their own lane; the nearest
// enemy rule lives here. Lanes are shared: the spawner drops its list at game end, but units that
// still hold their lane keep using it.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/level/game_types.h"

namespace UnitsBehaviour {
class IDamageable;
namespace Units {
class Unit;
}
}  // namespace UnitsBehaviour

namespace BattleBehaviour {

class ShopTower;

class Bridge : public std::enable_shared_from_this<Bridge> {
 public:
  /// Make lanes with std::make_shared: a unit keeps its lane. Records the two towers (player first) with an empty unit list each, then lays the player
  /// tower's bridge model (its BridgeCreator) to the enemy tower's SpawnPoint.
  Bridge(ShopTower& player, ShopTower& enemy);

  bool HasTower(const ShopTower& tower) const;
  /// Lists `unit` under `tower`, then starts it on this lane (the unit is listed before it looks
  /// for its first target).
  void AddUnit(UnitsBehaviour::Units::Unit& unit, ShopTower& tower);
  /// Takes the first occurrence of `unit` out of the list of the tower on its side; a unit that
  /// is not listed is ignored.
  void Remove(UnitsBehaviour::Units::Unit& unit);
  /// The target for `unit`, standing on side `playerType`: the nearest living opponent unit on
  /// this lane (equal distances: the one that joined first), else the opponent tower, alive or
  /// not. Null only when that tower no longer exists.
  UnitsBehaviour::IDamageable* GetNearestEnemy(const UnitsBehaviour::Units::Unit& unit,
                                              UnitsBehaviour::PlayerType playerType) const;

  /// The lane's tower on `side`, or null.
  ShopTower* Tower(UnitsBehaviour::PlayerType side) const;
  /// The units `tower` has on this lane that still exist, in the order they joined.
  std::vector<UnitsBehaviour::Units::Unit*> UnitsOf(const ShopTower& tower) const;

 private:
  using UnitList = std::vector<engine::Handle<UnitsBehaviour::Units::Unit>>;
  UnitList* ListOf(const ShopTower* tower);
  const UnitList* ListOf(const ShopTower* tower) const;
  void ListChanged() { ++_listChanges; }

  // Where the living units of one list stood, in list order, while nothing has moved and the
  // list is as it was: every walking unit asks for its nearest enemy at every step. Units that
  // physics follows (each has a body) have listeners on their transforms, and then only moves
  // of listened transforms count, not those of arrows and effects appearing meanwhile.
  struct Standing {
    const UnitList* list = nullptr;
    uint64_t listChanges = UINT64_MAX;
    bool listened = false;        // every unit in it has a transform listener
    uint64_t poses = UINT64_MAX;  // Transform::ListenedChangeCount() or GlobalChangeCount() when taken
    std::vector<engine::Vec3> positions;
    UnitList units;
  };
  const Standing& StandingOf(const UnitList& list) const;

  // Both in insertion order: the player's tower first.
  std::vector<std::pair<UnitsBehaviour::PlayerType, engine::Handle<ShopTower>>> _towers;
  std::vector<std::pair<engine::Handle<ShopTower>, UnitList>> _units;
  uint64_t _listChanges = 0;
  mutable Standing _standing[2];
};

}  // namespace BattleBehaviour
