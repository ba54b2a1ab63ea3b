#include "content/ground_contact.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/raycast_hit.h"
#include "engine/physics/rigidbody.h"

namespace content {

namespace {
// The feet are at the object's pivot; they stand while there is ground this close below them.
constexpr float kFootClearance = 0.1f;
constexpr float kStandingHeight = 0.1f;
// The last ground is taken as it is while its surface under the feet is no lower than this below
// them (a body resting on it sinks in a little). Whatever else the world's ray could meet first
// would then reach into the bottom of the figure itself (one stepping onto something that
// overlaps its ground), a pose the step pushes it out of.
constexpr float kSettledDepth = 0.02f;
}  // namespace

bool GroundContact::OnLastGround(engine::Vec3 origin, float reach, engine::RaycastHit& hit) const {
  const engine::Collider* last = _ground.Get();
  if (last == nullptr || last->IsTrigger() || (groundLayers & (1 << last->gameObject().Layer())) == 0) return false;
  return last->Raycast(origin, engine::kVecDown, hit, reach) && hit.distance <= kFootClearance + kSettledDepth;
}

void GroundContact::FixedUpdate() {
  engine::Rigidbody* body = _body.Get(gameObject());
  if (body == nullptr || body->IsKinematic()) return;
  const engine::Vec3 origin = transform().Position() + engine::Vec3(0.0f, kFootClearance, 0.0f);
  constexpr float kReach = kFootClearance + kStandingHeight;
  engine::RaycastHit ground;
  if (!OnLastGround(origin, kReach, ground)) {
    if (!engine::Physics::Raycast(origin, engine::kVecDown, ground, kReach, groundLayers,
                                  engine::QueryTriggerInteraction::Ignore)) {
      _ground = nullptr;
      return;
    }
    _ground = ground.collider;
  }
  engine::Vec3 velocity = body->Velocity();
  const engine::Vec3 n = ground.normal;
  bool changed = false;
  // Along the surface only: what would lift the feet off it is taken away.
  if (const float away = glm::dot(velocity, n); away > 0.0f) {
    velocity -= n * away;
    changed = true;
  }
  const engine::Vec3 slide = velocity - n * glm::dot(velocity, n);
  if (const float speed = glm::length(slide); speed > 1e-5f) {
    const float brake = std::min(speed, deceleration * static_cast<float>(engine::Time::FixedDeltaTime()));
    velocity -= slide * (brake / speed);
    changed = true;
  }
  // A unit at rest is left alone, so that its body can sleep.
  if (changed) body->SetVelocity(velocity);
}

}  // namespace content
