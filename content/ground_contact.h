#pragma once
// The feet of a walking figure on the ground. A living unit is one smooth capsule on a body, and
// without this it would glide on over the ground long after its walk ended, past its reach and
// into what it attacks, and a walk at a target higher than its feet (a tower's middle) would
// lift it off the ground. While the feet stand on something, they keep the body on that
// surface (no motion away from it) and brake a slide along it at `deceleration`; a walk pushes
// far harder than that and is not held back. A unit with nothing under its feet (pushed off a
// bridge) falls and flies free. It acts on the body of its own object.

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace engine {
class Rigidbody;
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
  engine::CachedComponent<engine::Rigidbody> _body;
};

}  // namespace content
