#pragma once
// The level-construction part of the game scene: the loader with its spawner and level list,
// the sea, the cameras and the player's character.

#include <filesystem>

#include "engine/core/scene.h"

namespace LevelControl {
class LevelLoader;
}

namespace content {

/// The level loader's object over the level list, or over the level file `singleLevel` alone
/// when it is set; built inactive (it wakes after the hub). Null when the levels cannot be read
/// (the error is logged and the runtime asked to quit).
engine::GameObject* AddLevelLoader(engine::Scene& scene, const std::filesystem::path& singleLevel = {});

/// The sea, the main camera with its brain, the three virtual cameras and the character, wired
/// into `loader`.
void AddLevelSurroundings(engine::Scene& scene, LevelControl::LevelLoader& loader);

}  // namespace content
