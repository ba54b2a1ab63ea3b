#pragma once
// The game scene: one of each long-lived component, created in the order of the game's
// start-up (the hub first, so its forwarders stand ahead of every later subscriber).

#include <filesystem>

#include "engine/core/runtime.h"
#include "engine/core/scene.h"

namespace content {

inline constexpr int kGameScene = 0;

struct SceneOptions {
  /// When set, this level file is played alone in place of the level list (its tutorial flag is
  /// ignored): a win or a loss builds it again.
  std::filesystem::path singleLevel;
};

/// Registers every scene of the game with `runtime`.
void RegisterScenes(engine::Runtime& runtime, SceneOptions options = {});

/// Fills `scene` with the game scene.
void BuildGameScene(engine::Scene& scene, const SceneOptions& options = {});

}  // namespace content
