/*
 * Forwards each static call, arguments unchanged, to the world PhysicsWorld::Get() returns at that
 * moment. Nothing is cached here, so settings such as gravity live in that world and not in this
 * class.
 */
#include "engine/physics/physics.h"

#include "engine/physics/physics_world.h"

namespace engine {

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  return PhysicsWorld::Get().Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  // The world's ray cast needs somewhere to put its hit: this one is dropped on return, and only
  // the yes or no is passed on.
  RaycastHit hit;
  return PhysicsWorld::Get().Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(Vec3 center, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
  return PhysicsWorld::Get().OverlapSphere(center, radius, layerMask, triggers);
}

// The caller owns `out`, so one vector can serve many calls and keep its room, where the form
// above hands back a new vector each time.
void Physics::OverlapSphere(Vec3 center, float radius, int layerMask, std::vector<Collider*>& out,
                            QueryTriggerInteraction triggers) {
  PhysicsWorld::Get().OverlapSphere(center, radius, layerMask, out, triggers);
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  PhysicsWorld::Get().IgnoreLayerCollision(layerA, layerB, ignore);
}
void Physics::IndexLayers(int layerMask) { PhysicsWorld::Get().IndexLayers(layerMask); }
bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
  return PhysicsWorld::Get().GetIgnoreLayerCollision(layerA, layerB);
}
Vec3 Physics::Gravity() { return PhysicsWorld::Get().Gravity(); }
void Physics::SetGravity(Vec3 gravity) { PhysicsWorld::Get().SetGravity(gravity); }
bool Physics::QueriesHitTriggers() { return PhysicsWorld::Get().QueriesHitTriggers(); }
void Physics::SetQueriesHitTriggers(bool hit) { PhysicsWorld::Get().SetQueriesHitTriggers(hit); }
void Physics::SyncTransforms() { PhysicsWorld::Get().SyncTransforms(); }

}  // namespace engine
