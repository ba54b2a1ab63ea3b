#pragma once
// The rewards and monetisation part of the game scene: the ad manager set up from the ad
// settings, and the interface on the UI camera's canvas (wallet and coin flights, the end
// screens handed to the screen manager, the message window, the two leaderboards, the cheat
// menu and its hidden tap area).

#include "engine/core/scene.h"

namespace content {

/// The ad manager, from content/data/ads.json and the environment. Returns false when the
/// settings cannot be read: the error is logged and the runtime asked to quit.
bool AddAdManager(engine::Scene& scene);

/// The rewards interface. Hands its four end screens to the scene's screen manager (build that
/// first) and takes the wallet's place.
void AddRewardsInterface(engine::Scene& scene);

}  // namespace content
