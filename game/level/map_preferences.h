#pragma once
// Settings for authoring levels; the running game never reads them.

#include <string>

#include "engine/core/prefab.h"

namespace MapBehaviour {

struct MapPreferences {
  engine::Prefab TileExample;
  std::string PathToTilePrefabs = "content/data/levels";
  std::string PathToLevels = "content/data/levels";
  float Offset = 2.0f;
};

}  // namespace MapBehaviour
