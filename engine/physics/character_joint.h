#pragma once
// A ball-and-socket joint with limits, for ragdolls: it holds this object's Rigidbody (required)
// to the connected body at the anchor, and lets it twist about the axis by up to twistLimit and
// swing away from it by up to swing1Limit / swing2Limit (degrees). With no connected body it
// holds the body to the world; once the connected body is gone it holds nothing.
//
// The joint takes the bodies' poses when it is made as its rest pose, and again when one of
// them is rebuilt (it changes between kinematic and dynamic, or gains or loses a collider).

#include <cstddef>
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/physics_world.h"

class btTypedConstraint;

namespace engine {

class PhysicsWorld;
class Rigidbody;
namespace detail {
struct BodySlot;
}

class CharacterJoint : public Component {
 public:
  CharacterJoint();
  ~CharacterJoint() override;

  Rigidbody* ConnectedBody() const { return _connected.Get(); }
  void SetConnectedBody(Rigidbody* body);
  /// In this object's space.
  Vec3 Anchor() const { return _anchor; }
  void SetAnchor(Vec3 anchor);
  /// The twist axis, in this object's space.
  Vec3 Axis() const { return _axis; }
  void SetAxis(Vec3 axis);
  float TwistLimit() const { return _twistLimit; }
  float Swing1Limit() const { return _swing1Limit; }
  float Swing2Limit() const { return _swing2Limit; }
  void SetLimits(float twistDegrees, float swing1Degrees, float swing2Degrees);

  /// Whether the joint holds something now.
  bool Active() const { return _constraint != nullptr; }

  int WakePass() const override { return 0; }

 protected:
  void Awake() final;
  void OnEnable() final;
  void OnDisable() final;
  void OnDestroy() final;

 private:
  friend class PhysicsWorld;
  friend struct PhysicsWorld::Impl;
  /// Makes the constraint if it is missing or one of its bodies was rebuilt since.
  void Rebuild();
  void DropConstraint();
  void Changed();
  bool Holds(const detail::BodySlot& body) const { return _constraint != nullptr && (_a == &body || _b == &body); }
  /// This object's Rigidbody, looked up once and kept.
  Rigidbody* OwnBody();

  PhysicsWorld* _world = nullptr;
  Handle<Rigidbody> _connected;
  bool _hadConnected = false;
  Vec3 _anchor{0.0f};
  Vec3 _axis{1.0f, 0.0f, 0.0f};
  float _twistLimit = 20.0f;
  float _swing1Limit = 45.0f;
  float _swing2Limit = 45.0f;
  btTypedConstraint* _constraint = nullptr;
  const detail::BodySlot* _a = nullptr;  // the bodies it was made between, and their builds then
  const detail::BodySlot* _b = nullptr;
  uint32_t _aBuilds = 0, _bBuilds = 0;
  bool _registered = false;
  Handle<Rigidbody> _own;
  // Kept by the world: where it lists this joint, and whether a remake is queued.
  Handle<Rigidbody> _listedOwn, _listedConnected;
  size_t _index = SIZE_MAX;
  bool _queued = false;
};

}  // namespace engine
