#include "game/battle/bridge.h"

#include <algorithm>

#include "engine/core/game_object.h"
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
  _units.emplace_back(&player, UnitList{});
  _units.emplace_back(&enemy, UnitList{});
  auto* creator = player.GetComponent<MapBehaviour::BridgeCreator>();
  engine::GameObject* end = enemy.SpawnPoint.Get();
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
  if (UnitList* list = ListOf(&tower)) list->emplace_back(&unit);
  unit.Initialize(shared_from_this());
}

void Bridge::Remove(Unit& unit) {
  UnitList* list = ListOf(Tower(unit.PlayerType));
  if (list == nullptr) return;
  auto it = std::find_if(list->begin(), list->end(), [&](const auto& h) { return h.Get() == &unit; });
  if (it != list->end()) list->erase(it);
}

IDamageable* Bridge::GetNearestEnemy(const Unit& unit, PlayerType playerType) const {
  ShopTower* opponent = nullptr;
  for (const auto& [side, tower] : _towers)
    if (side != playerType) {
      opponent = tower.Get();
      break;
    }
  const UnitList* list = ListOf(opponent);
  if (list != nullptr) {
    // The nearest living one; of equally near ones the first in the list. One pass, no list:
    // every walking unit asks at every step.
    const engine::Vec3 from = unit.transform().Position();
    Unit* nearest = nullptr;
    float best = 0.0f;
    for (const auto& h : *list) {
      Unit* u = h.Get();
      if (u == nullptr || !u->IsAlive()) continue;
      const float distance = glm::distance(u->transform().Position(), from);
      if (nearest == nullptr || distance < best) {
        nearest = u;
        best = distance;
      }
    }
    if (nearest != nullptr) return nearest;
  }
  return opponent;
}

std::vector<Unit*> Bridge::UnitsOf(const ShopTower& tower) const {
  std::vector<Unit*> out;
  if (const UnitList* list = ListOf(&tower))
    for (const auto& h : *list)
      if (Unit* u = h.Get()) out.push_back(u);
  return out;
}

}  // namespace BattleBehaviour
