#pragma once
// The level-construction part of the game scene: the loader with its spawner and level list,
// the sea, the cameras and the player's character.

#include "engine/core/scene.h"

namespace LevelControl {
class LevelLoader;
}

namespace content {

/// The level loader's object, built inactive (it wakes after the hub); null when the level
/// list cannot be read (the error is logged and the runtime asked to quit).
engine::GameObject* AddLevelLoader(engine::Scene& scene);

/// The sea, the main camera with its brain, the three virtual cameras and the character, wired
/// into `loader`.
void AddLevelSurroundings(engine::Scene& scene, LevelControl::LevelLoader& loader);

}  // namespace content
