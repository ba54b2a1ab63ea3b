#pragma once
// The character's drop onto the level. Each time the character is activated (game start) it
// watches the fall: once the tiles are within `_distanceToStartEffects` below (or none lies within
// 100 units), the animator's "Falling" is cleared; once the motor stands stably on the ground,
// the landing feedback plays with a light pulse, and 0.2 s later a medium pulse marks the moment
// the joystick appears. Deactivating the character mid-fall abandons the sequence; the next
// activation starts it afresh.
//
// Sits on the character's object with the character motor, the animator and a feedback player.
// Scene data: the joystick's object (inactive in the scene until the first landing).

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/motion/animator.h"
#include "game/physics_layers.h"

namespace engine {
class CharacterMotor;
class GameObject;
}  // namespace engine
namespace kits::haptics {
class FeedbackPlayer;
}  // namespace kits::haptics

namespace UnitsBehaviour::Player {

class PlayerEffects final : public engine::Component {
 public:
  /// The layer mask of the level's tiles, what the fall is measured against.
  static constexpr int kTileLayerMask = Layers::kTileMask;
  static constexpr float kProbeLength = 100.0f;

  /// Animator parameter id of "Falling".
  static inline const int Falling = engine::Animator::StringToHash("Falling");

  /// Scene data: height above the tiles (scene units) at or below which the fall counts as ending.
  float _distanceToStartEffects = 2.0f;
  /// Scene data: the joystick's object, made active when the character has landed.
  engine::Handle<engine::GameObject> _joystick;

 protected:
  void Awake() override;
  /// Starts the landing sequence.
  void OnEnable() override;

 private:
  engine::Routine EffectApplier();
  /// Whether the tiles are still farther below than `_distanceToStartEffects`.
  bool HighAboveGround() const;

  engine::Handle<kits::haptics::FeedbackPlayer> _feedback;
  engine::Handle<engine::Animator> _animator;
  engine::Handle<engine::CharacterMotor> _characterMotor;
};

}  // namespace UnitsBehaviour::Player
