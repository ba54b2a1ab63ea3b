#pragma once
// The game scene: one of each long-lived component, created in the order of the game's
// start-up (the hub first, so its forwarders stand ahead of every later subscriber).

#include "engine/core/runtime.h"
#include "engine/core/scene.h"

namespace content {

inline constexpr int kGameScene = 0;

/// Registers every scene of the game with `runtime`.
void RegisterScenes(engine::Runtime& runtime);

/// Fills `scene` with the game scene.
void BuildGameScene(engine::Scene& scene);

}  // namespace content
