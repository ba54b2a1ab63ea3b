#include "content/ground_contact.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics.h"
#include "engine/physics/raycast_hit.h"
#include "engine/physics/rigidbody.h"

namespace content {

namespace {
// The feet are at the object's pivot; they stand while there is ground this close below them.
constexpr float kFootClearance = 0.1f;
constexpr float kStandingHeight = 0.1f;
}  // namespace

void GroundContact::FixedUpdate() {
  engine::Rigidbody* body = _body.Get(gameObject());
  if (body == nullptr || body->IsKinematic()) return;
  engine::RaycastHit ground;
  if (!engine::Physics::Raycast(transform().Position() + engine::Vec3(0.0f, kFootClearance, 0.0f), engine::kVecDown,
                                ground, kFootClearance + kStandingHeight, groundLayers,
                                engine::QueryTriggerInteraction::Ignore))
    return;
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
