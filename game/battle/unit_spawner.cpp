/*
 * Joins towers into lanes and puts new units on them. Spawn finds the tower's lane, copies the
 * template for the tower's side below this object and hands the unit to the lane. Lanes come from
 * AddBridge and go at game end or in Clear; game end leaves units and arrows in place, while Clear
 * destroys them too.
 */
#include "game/battle/unit_spawner.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "framework/flow/communicator.h"
#include "game/battle/arrow.h"
#include "game/battle/bridge.h"
#include "game/battle/shop_tower.h"
#include "game/battle/unit.h"
#include "game/battle/unit_info.h"

namespace BattleBehaviour {

using Tamsel::Scripts::Communicator;
using UnitsBehaviour::Units::Unit;

void UnitSpawner::Awake() { Communicator::Instance().OnGameEnd.Subscribe(this, &UnitSpawner::OnGameEnd); }

void UnitSpawner::OnDestroy() {
  // Look the hub up without creating one: it may already be gone with its scene.
  if (auto* hub = engine::FindObjectOfType<Communicator>(true)) hub->OnGameEnd.Unsubscribe(this, &UnitSpawner::OnGameEnd);
}

void UnitSpawner::AddBridge(ShopTower& player, ShopTower& enemy) {
  _bridges.push_back(std::make_shared<Bridge>(player, enemy));
}

std::vector<UnitSpawner::Lane> UnitSpawner::Bridges() const {
  std::vector<Lane> out;
  for (const auto& lane : _bridges)
    out.push_back({lane->Tower(UnitsBehaviour::PlayerType::Player), lane->Tower(UnitsBehaviour::PlayerType::Enemy)});
  return out;
}

void UnitSpawner::Clear() {
  _bridges.clear();
  for (Unit* unit : gameObject().GetComponentsInChildren<Unit>(true)) engine::DestroyImmediate(unit->gameObject());
  // Shot arrows fly on their own, at the top of the scene.
  for (Weapons::Arrow* arrow : engine::FindObjectsOfType<Weapons::Arrow>(true))
    engine::DestroyImmediate(arrow->gameObject());
}

Unit* UnitSpawner::Spawn(const UnitsBehaviour::UnitInfo& unitInfo, ShopTower& shopTower) {
  // A shared copy, so the lane lives until this call returns even if the list is cleared
  // meanwhile.
  std::shared_ptr<Bridge> lane;
  for (const auto& b : _bridges)
    if (b->HasTower(shopTower)) {
      // The first match wins: a tower that is in two lanes sends its units along the one added
      // first.
      lane = b;
      break;
    }
  if (!lane) {
    // A purchase that completes after the game has ended: the lanes are gone.
    engine::Log::Info("UnitSpawner: tower \"", shopTower.gameObject().Name(), "\" has no lane; no unit is spawned");
    return nullptr;
  }
  const engine::Prefab* prefab = unitInfo.GetPrefab(shopTower.PlayerType);
  // The pointer is null for a side outside the enum; the prefab is empty when the record was never
  // given that template.
  if (prefab == nullptr || !*prefab) {
    engine::Log::Error("UnitSpawner: the ", UnitsBehaviour::UnitTypeName(unitInfo.UnitType),
                       " record has no template for the side of tower \"", shopTower.gameObject().Name(), "\"");
    return nullptr;
  }
  engine::GameObject* point = shopTower.SpawnPoint.Get();
  // A tower without a spawn point creates units at its own position.
  const engine::Vec3 at = point != nullptr ? point->transform().Position() : shopTower.transform().Position();
  engine::GameObject& copy = engine::Instantiate(*prefab, at, engine::kQuatIdentity, &transform());
  Unit* unit = copy.GetComponent<Unit>();
  if (unit == nullptr) {
    engine::Log::Error("UnitSpawner: template \"", prefab->Name(), "\" carries no unit");
    // The copy is already in the scene at this point, so it must be removed or it would stay there
    // without belonging to a lane.
    engine::DestroyImmediate(copy);
    return nullptr;
  }
  lane->AddUnit(*unit, shopTower);
  return unit;
}

}  // namespace BattleBehaviour
