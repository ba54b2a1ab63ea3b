/*
 * Turns player input into the velocity and rotation that a CharacterMotor asks its driver for in
 * each physics step. SetInputs stores a world-space move, a look direction and a jump request;
 * UpdateVelocity and UpdateRotation read them in later steps, so the last input holds until it is
 * replaced. Both updates do nothing until FindMotor has stored a motor, which Awake and SetInputs
 * try to do.
 */
#include "engine/physics/character_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/character_motor.h"

namespace engine {

namespace {

Vec3 ProjectOnPlane(Vec3 v, Vec3 n) { return v - n * glm::dot(v, n); }

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxStep) {
  const Vec3 d = target - current;
  const float len = glm::length(d);
  if (len <= maxStep || len < 1e-9f) return target;
  return current + d / len * maxStep;
}

}  // namespace

CharacterMotor* CharacterController::FindMotor() {
  if (CharacterMotor* m = _motor.Get()) return m;
  CharacterMotor* motor = GetComponent<CharacterMotor>();
  if (motor == nullptr) return nullptr;
  _motor = motor;
  motor->SetDriver(this, this);
  return motor;
}

void CharacterController::Awake() { FindMotor(); }

void CharacterController::SetInputs(const CharacterInputs& inputs) {
  Vec3 move(inputs.moveAxisRight, 0.0f, inputs.moveAxisForward);
  // Only long input is shortened: (1, 1) becomes about (0.71, 0.71), while a half tilt stays 0.5
  // and asks for half speed.
  if (glm::dot(move, move) > 1.0f) move = glm::normalize(move);

  const CharacterMotor* motor = FindMotor();
  const Vec3 up = motor != nullptr ? motor->CharacterUp() : kVecUp;
  Quat view = inputs.cameraRotation;
  const float viewLength = glm::length(view);
  Vec3 viewForward = kVecForward;
  // An all-zero rotation cannot be normalized, so it skips this and keeps world forward.
  if (viewLength > 1e-6f) {
    view /= viewLength;
    viewForward = SafeNormalize(ProjectOnPlane(view * kVecForward, up));
    if (viewForward == kVecZero) viewForward = kVecForward;  // looking straight up or down
  }
  _moveInput = LookRotation(viewForward, up) * move;
  _lookInput = SafeNormalize(_moveInput);
  // Set here but never cleared, so a press survives frames without a physics step; UpdateVelocity
  // uses it up.
  if (inputs.jumpDown) _jumpRequested = true;
}

void CharacterController::UpdateVelocity(Vec3& velocity, float dt) {
  CharacterMotor* motor = _motor.Get();
  if (motor == nullptr) return;
  const Vec3 up = motor->CharacterUp();
  const CharacterGroundingReport& ground = motor->GroundingStatus();
  if (ground.isStableOnGround) {
    // Along the ground: keep the speed, turn the velocity onto the ground's plane.
    const Vec3 n = ground.groundNormal;
    const float speed = glm::length(velocity);
    velocity = SafeNormalize(ProjectOnPlane(velocity, n)) * speed;
    const Vec3 right = glm::cross(_moveInput, up);
    // Crossing twice tilts the move onto the slope without changing its heading seen from above.
    // On level ground it gives the input direction back. The length is multiplied in again to keep
    // partial tilts.
    const Vec3 along = SafeNormalize(glm::cross(n, right)) * glm::length(_moveInput);
    // With the defaults and a 0.02 s step the velocity changes by at most 0.8, so reaching 6 from
    // rest takes 8 steps.
    velocity = MoveTowards(velocity, along * maxStableMoveSpeed, stableMovementAcceleration * dt);
  } else {
    const Vec3 vertical = up * glm::dot(velocity, up);
    Vec3 horizontal = velocity - vertical;
    // Without input the horizontal velocity is left to drag alone, so letting go in the air does
    // not brake.
    if (glm::dot(_moveInput, _moveInput) > 0.0f)
      horizontal = MoveTowards(horizontal, _moveInput * maxAirMoveSpeed, airAcceleration * dt);
    velocity = horizontal + vertical + gravity * dt;
    velocity /= 1.0f + std::max(0.0f, drag) * dt;
  }
  if (_jumpRequested) {
    // Cleared in the air too, so a press made while falling does not fire on landing.
    _jumpRequested = false;
    if (ground.isStableOnGround) {
      // Sets the upward speed instead of adding to it: rising at 2 with jumpUpSpeed 10 adds 8.
      // Without ForceUnground the next ground probe could snap the character back down.
      velocity += up * (jumpUpSpeed - glm::dot(velocity, up));
      motor->ForceUnground();
    }
  }
}

void CharacterController::UpdateRotation(Quat& rotation, float dt) {
  const CharacterMotor* motor = _motor.Get();
  if (motor == nullptr || glm::dot(_lookInput, _lookInput) < 1e-12f) return;
  const Vec3 up = motor->CharacterUp();
  const Vec3 look = SafeNormalize(ProjectOnPlane(_lookInput, up));
  if (look == kVecZero) return;
  const Quat target = LookRotation(look, up);
  // A quaternion and its negative are the same rotation, hence the absolute value; the min keeps
  // rounding above 1 from making acos return NaN.
  float cosHalf = std::abs(glm::dot(rotation, target));
  const float angle = glm::degrees(2.0f * std::acos(std::min(1.0f, cosHalf)));
  const float maxTurn = turnSpeed * dt;
  // At 720 degrees per second a 0.02 s step turns 14.4 degrees, so a 90 degree turn starts with a
  // slerp factor of 0.16 and ends exactly on the target.
  rotation = angle <= maxTurn || angle < 1e-4f ? target : glm::normalize(glm::slerp(rotation, target, maxTurn / angle));
}

}  // namespace engine
