#pragma once
// The feet of a walking figure on the ground. A living unit is one smooth capsule on a body, and
// without this it would glide on over the ground long after its walk ended, past its reach and
// into what it attacks, and a walk at a target higher than its feet (a tower's middle) would
// lift it off the ground. While the feet stand on something, they keep the body on that
// surface (no motion away from it) and brake a slide along it at `deceleration`; a walk pushes
// far harder than that and is not held back. A unit with nothing under its feet (pushed off a
// bridge) falls and flies free. It acts on the body of its own object.
//
// A crowd's feet stand on the same collider step after step: that one is asked first, alone,
// and the world's ray (a broadphase search, and a sync of all that moved) only when the feet
// are no longer settled on it.

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace engine {
class Collider;
class Rigidbody;
struct RaycastHit;
}

namespace content {

class GroundContact final : public engine::Component {
 public:
  /// How quickly the feet stop a slide, in world units per second squared.
  float deceleration = 20.0f;
  /// Layers the feet stand on.
  int groundLayers = 0;

 protected:
  void FixedUpdate() override;

 private:
  /// Whether the feet are still settled on the collider they stood on last (`hit` then holds it).
  bool OnLastGround(engine::Vec3 origin, float reach, engine::RaycastHit& hit) const;

  engine::CachedComponent<engine::Rigidbody> _body;
  engine::Handle<engine::Collider> _ground;  // what the feet stood on at the last step
};

}  // namespace content
