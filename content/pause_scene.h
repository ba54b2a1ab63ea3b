#pragma once
// The pause overlay with its settings panel, and the pause button in the corner.

#include "engine/core/scene.h"

namespace content {

/// Adds the pause interface on a canvas of its own, over every other one.
void AddPauseInterface(engine::Scene& scene);

}  // namespace content
