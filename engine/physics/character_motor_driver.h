#pragma once
// What a CharacterMotor asks its driver (a CharacterController, or any component that steers a
// character) during each physics step, in this order:
//
//   BeforeCharacterUpdate   before anything moves
//   PostGroundingUpdate     once the ground under the character is known for this step
//   UpdateVelocity          set the character's own velocity for this step (the motor's
//                           BaseVelocity; the velocity of a body it stands on comes on top)
//   UpdateRotation          set its rotation, after it has moved
//   AfterCharacterUpdate    after the step's move
//
// dt is the physics step, 0.02 s.

#include "engine/core/math.h"

namespace engine {

class CharacterMotorDriver {
 public:
  virtual ~CharacterMotorDriver() = default;
  virtual void BeforeCharacterUpdate(float dt) { (void)dt; }
  virtual void PostGroundingUpdate(float dt) { (void)dt; }
  virtual void UpdateVelocity(Vec3& currentVelocity, float dt) = 0;
  virtual void UpdateRotation(Quat& currentRotation, float dt) = 0;
  virtual void AfterCharacterUpdate(float dt) { (void)dt; }
};

}  // namespace engine
