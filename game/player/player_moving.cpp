/*
 * Passes joystick axes to the character controller every frame and reports the motor's resulting
 * speed to the animator. `_inputs` persists between frames, so enabling zeroes it and hands it
 * over at once; otherwise the last push before deactivation would still steer the character.
 */
#include "game/player/player_moving.h"

#include <glm/geometric.hpp>

#include "engine/core/game_object.h"
#include "engine/input/joystick.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/character_motor.h"

namespace UnitsBehaviour::Player {

void PlayerMoving::Awake() {
  _character = GetComponent<engine::CharacterController>();
  _animator = GetComponent<engine::Animator>();
  _characterMotor = GetComponent<engine::CharacterMotor>();
  HandInputs();
}

void PlayerMoving::OnEnable() {
  _inputs.moveAxisForward = 0.0f;
  _inputs.moveAxisRight = 0.0f;
  HandInputs();
  if (engine::Joystick* joystick = _joystick.Get()) {
    joystick->Enable();
    joystick->Release();
  }
  // Clears velocity left from before the activation, so the character does not start out with old
  // motion.
  if (engine::CharacterMotor* motor = _characterMotor.Get()) {
    motor->SetBaseVelocity(engine::kVecZero);
    motor->SetAttachedRigidbodyVelocity(engine::kVecZero);
  }
}

void PlayerMoving::OnDisable() {
  if (engine::Joystick* joystick = _joystick.Get()) {
    joystick->Release();
    joystick->Disable();
  }
}

void PlayerMoving::Update() {
  if (engine::Joystick* joystick = _joystick.Get()) {
    _inputs.moveAxisForward = joystick->Vertical();
    _inputs.moveAxisRight = joystick->Horizontal();
  }
  HandInputs();
  engine::Animator* animator = _animator.Get();
  engine::CharacterMotor* motor = _characterMotor.Get();
  // The full velocity counts, vertical part included: (3, 0, 4) gives 5, and a straight fall also
  // raises Speed.
  if (animator != nullptr && motor != nullptr) animator->SetFloat(Speed, glm::length(motor->Velocity()));
}

void PlayerMoving::HandInputs() {
  if (engine::CharacterController* controller = _character.Get()) controller->SetInputs(_inputs);
}

}  // namespace UnitsBehaviour::Player
