#pragma once
// Steers the character with the on-screen joystick: every frame the stick's two axes go to the
// character controller as world-space axes (right along +x, forward along +z), and the
// animator's "Speed" follows the motor's velocity. Enabling (each time the level loader drops the
// character in) starts from standing still; disabling lets go of the stick.
//
// Sits on the character's object with the character motor, the character controller and the
// animator. Scene data: the joystick.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/motion/animator.h"
#include "engine/physics/character_inputs.h"

namespace engine {
class CharacterController;
class CharacterMotor;
class Joystick;
}  // namespace engine

namespace UnitsBehaviour::Player {

class PlayerMoving final : public engine::Component {
 public:
  /// Animator parameter id of "Speed".
  static inline const int Speed = engine::Animator::StringToHash("Speed");

  /// Scene data: the stick that steers the character.
  engine::Handle<engine::Joystick> _joystick;

  /// The input record last handed to the controller.
  const engine::CharacterInputs& Inputs() const { return _inputs; }

 protected:
  /// Finds its partners on the object and hands the zeroed input record over once.
  void Awake() override;
  /// Zeroes the axes and the motor's velocities; enables and releases the stick.
  void OnEnable() override;
  /// Releases the stick, then disables it.
  void OnDisable() override;
  void Update() override;

 private:
  void HandInputs();

  engine::Handle<engine::CharacterController> _character;
  engine::CharacterInputs _inputs;
  engine::Handle<engine::Animator> _animator;
  engine::Handle<engine::CharacterMotor> _characterMotor;
};

}  // namespace UnitsBehaviour::Player
