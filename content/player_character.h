#pragma once
// The player's character beyond its motor and body: the animator with its clips, the feedback
// player, movement, landing and mining with the tools in its hand, the head the pieces fly to,
// the reach in front of it, the buying processor with the point its pieces leave from, and the
// on-screen joystick (its own object, inactive until the first landing). The controller's
// walking tuning is set here too.

#include <memory>

#include "engine/core/scene.h"
#include "engine/motion/animator_controller.h"

namespace content {

/// States "Fall" (the first), "Idle", "Run" and "Chop" on the parameters "Speed", "Falling"
/// (true until cleared) and "Chop". Each chop swing calls HitResource at its impact and
/// DisarmTool near its end.
std::shared_ptr<const engine::AnimatorController> CharacterAnimator();

/// Seconds into each chop swing of the two calls, and the swing's length.
inline constexpr float kChopLength = 0.7f;
inline constexpr float kChopImpact = 0.28f;
inline constexpr float kChopEnd = 0.6f;

/// Completes `player` (inactive, with its motor, controller, "Body" and "Head" children) and
/// creates the joystick's object.
void AddPlayerParts(engine::Scene& scene, engine::GameObject& player);

}  // namespace content
