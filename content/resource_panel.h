#pragma once
// The resource counters of the HUD: a panel at the top right with one row per resource (icon and
// number) that slides in while the player holds some, and the backpack that feeds them.

#include "engine/core/scene.h"

namespace content {

/// The panel's canvas with its rows, then the backpack (which finds the rows when it is
/// created). Call after the hub exists.
void AddResourcePanel(engine::Scene& scene);

}  // namespace content
