#pragma once
// Ties a resource kind to the template of one flying piece of it, which a purchase shows flying
// into the tower. Authored data, shared and read-only.

#include "engine/core/prefab.h"
#include "game/level/game_types.h"

namespace ResourceBehaviour {

struct ResourceInfo {
  ResourceBehaviour::ResourceType ResourceType = ResourceBehaviour::ResourceType::Iron;
  engine::Prefab ResourcePrefab;
};

}  // namespace ResourceBehaviour
