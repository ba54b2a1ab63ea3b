/*
 * Keeps the two towers of a lane and their unit lists, and answers which opponent a unit should go
 * for. AddUnit and Remove change the lists and raise a change counter. GetNearestEnemy searches a
 * cached snapshot of living units' positions, which StandingOf rebuilds when that counter or the
 * engine's transform counter has moved. If the snapshot's pick turns out to be gone, the live list
 * is searched instead, and the opponent tower is the last resort.
 */
#include "game/battle/bridge.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "game/battle/shop_tower.h"
#include "game/battle/unit.h"
#include "game/level/bridge_creator.h"

namespace BattleBehaviour {

using UnitsBehaviour::IDamageable;
using UnitsBehaviour::PlayerType;
using UnitsBehaviour::Units::Unit;

Bridge::Bridge(ShopTower& player, ShopTower& enemy) {
  _towers.emplace_back(PlayerType::Player, &player);
  _towers.emplace_back(PlayerType::Enemy, &enemy);
  // The player's list must stay first: StandingOf picks its cache slot by comparing with
  // _units[0].
  _units.emplace_back(&player, UnitList{});
  _units.emplace_back(&enemy, UnitList{});
  auto* creator = player.GetComponent<MapBehaviour::BridgeCreator>();
  engine::GameObject* end = enemy.SpawnPoint.Get();
  // Without a creator or a spawn point the lane works the same, only no bridge is laid.
  if (creator != nullptr && end != nullptr) creator->CreateBridge(end->transform());
}

bool Bridge::HasTower(const ShopTower& tower) const {
  for (const auto& [side, t] : _towers)
    if (t.Get() == &tower) return true;
  return false;
}

Bridge::UnitList* Bridge::ListOf(const ShopTower* tower) {
  for (auto& [t, list] : _units)
    if (tower != nullptr && t.Get() == tower) return &list;
  return nullptr;
}

const Bridge::UnitList* Bridge::ListOf(const ShopTower* tower) const {
  return const_cast<Bridge*>(this)->ListOf(tower);
}

ShopTower* Bridge::Tower(PlayerType side) const {
  for (const auto& [s, t] : _towers)
    if (s == side) return t.Get();
  return nullptr;
}

void Bridge::AddUnit(Unit& unit, ShopTower& tower) {
  if (UnitList* list = ListOf(&tower)) {
    list->emplace_back(&unit);
    ListChanged();
  }
  // Needs a shared_ptr to own the lane already, so units cannot be added from the constructor. A
  // unit whose tower is not on this lane is started too, but not listed.
  unit.Initialize(shared_from_this());
}

void Bridge::Remove(Unit& unit) {
  // The list is found through the unit's own side, so that must still be the side it was added
  // under.
  UnitList* list = ListOf(Tower(unit.PlayerType));
  if (list == nullptr) return;
  auto it = std::find_if(list->begin(), list->end(), [&](const auto& h) { return h.Get() == &unit; });
  if (it != list->end()) {
    list->erase(it);
    ListChanged();
  }
}

// Returns the snapshot for one of the two lists, with one slot for each. The counter of list
// changes is shared, so a unit joining either side makes both slots stale. The reference stays
// valid, but a later call may refill its contents.
const Bridge::Standing& Bridge::StandingOf(const UnitList& list) const {
  Standing& s = &list == &_units[0].second ? _standing[0] : _standing[1];
  if (s.list == &list && s.listChanges == _listChanges &&
      s.poses == (s.listened ? engine::Transform::ListenedChangeCount() : engine::Transform::GlobalChangeCount()))
    return s;
  s.list = &list;
  s.listChanges = _listChanges;
  // Starts true and drops to false at the first living unit without a listener; an empty list
  // therefore counts as listened.
  s.listened = true;
  s.positions.clear();
  s.units.clear();
  for (const auto& h : list)
    if (Unit* u = h.Get(); u != nullptr && u->IsAlive()) {
      const engine::Transform& t = u->transform();
      s.positions.push_back(t.Position());
      s.units.push_back(h);
      s.listened = s.listened && t.Listener() != nullptr;
    }
  // Read after the loop, because only then is it known which of the two counters applies. The
  // check above compares against the same one.
  s.poses = s.listened ? engine::Transform::ListenedChangeCount() : engine::Transform::GlobalChangeCount();
  return s;
}

namespace {
// The uncached search, which tests each unit as it is now and falls back to `otherwise` when none
// is alive.
IDamageable* NearestIn(const std::vector<engine::Handle<Unit>>& list, engine::Vec3 from, IDamageable* otherwise) {
  Unit* nearest = nullptr;
  float best = 0.0f;
  for (const auto& h : list) {
    Unit* u = h.Get();
    if (u == nullptr || !u->IsAlive()) continue;
    const float distance = glm::distance(u->transform().Position(), from);
    if (nearest == nullptr || distance < best) {
      nearest = u;
      best = distance;
    }
  }
  return nearest != nullptr ? nearest : otherwise;
}
}  // namespace

IDamageable* Bridge::GetNearestEnemy(const Unit& unit, PlayerType playerType) const {
  ShopTower* opponent = nullptr;
  for (const auto& [side, tower] : _towers)
    if (side != playerType) {
      opponent = tower.Get();
      break;
    }
  const UnitList* list = ListOf(opponent);
  if (list != nullptr) {
    // The nearest living one; of equally near ones the first in the list.
    const engine::Vec3 from = unit.transform().Position();
    const Standing& standing = StandingOf(*list);
    // SIZE_MAX stands for "none yet", so the first unit is taken at any distance. With distances
    // 5, 3 and 3 the result is index 1, as the strict comparison keeps the earlier of two equals.
    size_t nearest = SIZE_MAX;
    float best = 0.0f;
    for (size_t i = 0; i < standing.positions.size(); ++i) {
      const float distance = glm::distance(standing.positions[i], from);
      if (nearest == SIZE_MAX || distance < best) {
        nearest = i;
        best = distance;
      }
    }
    if (nearest != SIZE_MAX) {
      // Death takes a unit off its list, so the one found is alive unless it went some other
      // way since; then the list itself is asked.
      Unit* u = standing.units[nearest].Get();
      if (u != nullptr && u->IsAlive()) return u;
      return NearestIn(*list, from, opponent);
    }
  }
  return opponent;
}

// Skips destroyed units but not dead ones: a unit that is still listed is returned whether or not
// it is alive, unlike in StandingOf.
std::vector<Unit*> Bridge::UnitsOf(const ShopTower& tower) const {
  std::vector<Unit*> out;
  if (const UnitList* list = ListOf(&tower))
    for (const auto& h : *list)
      if (Unit* u = h.Get()) out.push_back(u);
  return out;
}

}  // namespace BattleBehaviour
