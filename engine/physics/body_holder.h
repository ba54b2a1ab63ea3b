#pragma once
// What the physics world looks for when it finds the body a collider belongs to: a Rigidbody,
// or a CharacterMotor (whose capsule moves as a kinematic body). Internal to the physics module.

namespace engine::detail {

struct BodySlot;

class BodyHolder {
 public:
  virtual ~BodyHolder() = default;
  /// Set by the world while the body takes part in the simulation.
  BodySlot* bodySlot = nullptr;
};

}  // namespace engine::detail
