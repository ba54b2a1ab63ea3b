#pragma once
// A ball-and-socket joint with limits, for ragdolls: it holds this object's Rigidbody (required)
// to the connected body at the anchor, and lets it twist about the axis by up to twistLimit and
// swing away from it by up to swing1Limit / swing2Limit (degrees). With no connected body it
// holds the body to the world; once the connected body is gone it holds nothing.
//
// The joint takes the bodies' poses when it is made (and again whenever one of them changes
// between kinematic and dynamic) as its rest pose.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

class btTypedConstraint;

namespace engine {

class PhysicsWorld;
class Rigidbody;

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
  void Rebuild();
  void DropConstraint();
  void Changed();

  PhysicsWorld* _world = nullptr;
  Handle<Rigidbody> _connected;
  bool _hadConnected = false;
  Vec3 _anchor{0.0f};
  Vec3 _axis{1.0f, 0.0f, 0.0f};
  float _twistLimit = 20.0f;
  float _swing1Limit = 45.0f;
  float _swing2Limit = 45.0f;
  btTypedConstraint* _constraint = nullptr;
  bool _registered = false;
};

}  // namespace engine
