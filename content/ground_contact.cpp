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

void GroundContact::OnEnable() {
  const engine::Handle<GroundContact> self(this);
  _afterStep = engine::Runtime::Current().AddPhaseHandler(engine::Phase::AfterPhysicsStep, [self] {
    if (GroundContact* contact = self.Get()) contact->Brake();
  });
}

void GroundContact::OnDisable() {
  if (_afterStep >= 0) engine::Runtime::Current().RemovePhaseHandler(_afterStep);
  _afterStep = -1;
}

bool GroundContact::Standing(engine::RaycastHit& ground) const {
  return engine::Physics::Raycast(transform().Position() + engine::Vec3(0.0f, kFootClearance, 0.0f), engine::kVecDown,
                                  ground, kFootClearance + kStandingHeight, groundLayers,
                                  engine::QueryTriggerInteraction::Ignore);
}

void GroundContact::FixedUpdate() {
  engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
  if (body == nullptr || body->IsKinematic()) return;
  engine::RaycastHit ground;
  if (!Standing(ground)) return;
  // Along the surface only: what would lift the feet off it is taken away.
  const engine::Vec3 velocity = body->Velocity();
  if (const float away = glm::dot(velocity, ground.normal); away > 0.0f) body->SetVelocity(velocity - ground.normal * away);
}

void GroundContact::Brake() {
  engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
  if (body == nullptr || body->IsKinematic()) return;
  const engine::Vec3 velocity = body->Velocity();
  engine::RaycastHit ground;
  // A unit at rest is left alone, so that its body can sleep.
  if (glm::length(velocity) < 1e-5f || !Standing(ground)) return;
  const engine::Vec3 n = ground.normal;
  const engine::Vec3 slide = velocity - n * glm::dot(velocity, n);
  const float speed = glm::length(slide);
  if (speed < 1e-5f) return;
  const float brake = std::min(speed, deceleration * static_cast<float>(engine::Time::FixedDeltaTime()));
  body->SetVelocity(velocity - slide * (brake / speed));
}

}  // namespace content
