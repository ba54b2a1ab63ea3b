#include "game/battle/unit_spawner.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "framework/flow/communicator.h"
#include "game/battle/shop_tower.h"
#include "game/level/bridge_creator.h"

namespace BattleBehaviour {

using Tamsel::Scripts::Communicator;

void UnitSpawner::Awake() { Communicator::Instance().OnGameEnd.Subscribe(this, &UnitSpawner::OnGameEnd); }

void UnitSpawner::OnDestroy() {
  // Look the hub up without creating one: it may already be gone with its scene.
  if (auto* hub = engine::FindObjectOfType<Communicator>(true)) hub->OnGameEnd.Unsubscribe(this, &UnitSpawner::OnGameEnd);
}

void UnitSpawner::AddBridge(ShopTower& player, ShopTower& enemy) {
  _bridges.push_back({&player, &enemy});
  auto* creator = player.GetComponent<MapBehaviour::BridgeCreator>();
  engine::GameObject* end = enemy.SpawnPoint.Get();
  if (creator != nullptr && end != nullptr) creator->CreateBridge(end->transform());
}

}  // namespace BattleBehaviour
