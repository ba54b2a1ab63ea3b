#include "game/player/back_pack.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "framework/flow/communicator.h"
#include "game/player/resource_line.h"

namespace UnitsBehaviour::Player {

using ResourceBehaviour::ResourceType;
using Tamsel::Scripts::Communicator;
using UI::ResourcePanel::ResourceLine;

std::map<ResourceType, int> BackPack::EmptyResources() {
  return {{ResourceType::Iron, 0}, {ResourceType::Wood, 0}, {ResourceType::Stone, 0}};
}

void BackPack::Awake() {
  Instance = this;
  for (ResourceLine* line : engine::FindObjectsOfType<ResourceLine>()) {
    // Two rows of one type are a mistake of the scene: the first row keeps the type.
    if (!_resourceLines.emplace(line->ResourceType, line).second)
      engine::Log::Error("BackPack: a second counter row for ", ResourceBehaviour::ResourceName(line->ResourceType),
                         " on \"", line->gameObject().Name(), "\" is not used");
  }
  Communicator& hub = Communicator::Instance();
  hub.OnGameEnd.Subscribe(this, &BackPack::OnGameEnd);
  hub.OnGameStart.Subscribe(this, &BackPack::OnGameStart);
}

void BackPack::OnDestroy() {
  // A reload of the scene brings a new hub, so only a hub that still exists is told.
  if (auto* hub = engine::FindObjectOfType<Communicator>(true)) {
    hub->OnGameEnd.Unsubscribe(this, &BackPack::OnGameEnd);
    hub->OnGameStart.Unsubscribe(this, &BackPack::OnGameStart);
  }
}

void BackPack::OnGameStart() { _isPlaying = true; }

void BackPack::OnGameEnd() {
  _isPlaying = false;
  for (auto& [type, line] : _resourceLines)
    if (ResourceLine* row = line.Get()) row->SetAmount(0);
  _resources = EmptyResources();
}

void BackPack::Add(ResourceType resourceType, int amount) {
  if (!_isPlaying) return;
  _resources[resourceType] += amount;
  ShowAmount(resourceType);
}

int BackPack::GetAmount(ResourceType type) const {
  const auto it = _resources.find(type);
  return it == _resources.end() ? 0 : it->second;
}

bool BackPack::TryRemoveResource(ResourceType resourceType, int amount) {
  if (GetAmount(resourceType) < amount) return false;
  _resources[resourceType] -= amount;
  ShowAmount(resourceType);
  return true;
}

void BackPack::ShowAmount(ResourceType type) {
  // A type without a row of its own is counted but not shown.
  const auto it = _resourceLines.find(type);
  if (it == _resourceLines.end()) return;
  if (ResourceLine* row = it->second.Get()) row->SetAmount(_resources[type]);
}

}  // namespace UnitsBehaviour::Player
