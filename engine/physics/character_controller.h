#pragma once
// Steers the CharacterMotor on its object (required; the controller finds it when it wakes, or
// at its first input if the motor came later, and becomes its driver):
// on stable ground it accelerates toward the input direction times maxStableMoveSpeed, along
// the ground; in the air it steers toward maxAirMoveSpeed horizontally while gravity pulls and
// drag slows it. It turns the character toward where it is told to move, about the character's
// up axis, at turnSpeed.
//
// The fields are tuning data; change them at any time.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/character_inputs.h"
#include "engine/physics/character_motor_driver.h"

namespace engine {

class CharacterMotor;

class CharacterController : public Component, public CharacterMotorDriver {
 public:
  float maxStableMoveSpeed = 6.0f;           // units per second
  float stableMovementAcceleration = 40.0f;  // units per second squared
  float maxAirMoveSpeed = 6.0f;
  float airAcceleration = 15.0f;
  float drag = 0.1f;  // in the air: the velocity is divided by (1 + drag dt) each step
  Vec3 gravity{0.0f, -30.0f, 0.0f};
  float turnSpeed = 720.0f;  // degrees per second
  float jumpUpSpeed = 10.0f;

  void SetInputs(const CharacterInputs& inputs);
  /// The move asked for, in world space, at most 1 long.
  Vec3 MoveInputVector() const { return _moveInput; }
  CharacterMotor* Motor() const { return _motor.Get(); }

  void UpdateVelocity(Vec3& currentVelocity, float dt) override;
  void UpdateRotation(Quat& currentRotation, float dt) override;

  int WakePass() const override { return 0; }

 protected:
  void Awake() override;

 private:
  /// Finds the motor on the object and drives it, if that is not done yet.
  CharacterMotor* FindMotor();

  Handle<CharacterMotor> _motor;
  Vec3 _moveInput{0.0f};
  Vec3 _lookInput{0.0f};
  bool _jumpRequested = false;
};

}  // namespace engine
