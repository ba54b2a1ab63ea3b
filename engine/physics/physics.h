#pragma once
// Shorthands for the current runtime's PhysicsWorld, with the usual defaults: ray casts hit
// every layer but layer 2 (Ignore Raycast), overlaps every layer, and both report triggers
// unless told otherwise.

#include <limits>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/raycast_hit.h"

namespace engine {

class Collider;

class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  /// See PhysicsWorld::Raycast.
  static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                      int layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// See PhysicsWorld::OverlapSphere.
  static std::vector<Collider*> OverlapSphere(Vec3 center, float radius, int layerMask = kAllLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static void OverlapSphere(Vec3 center, float radius, int layerMask, std::vector<Collider*>& out,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);
  /// See PhysicsWorld::IndexLayers.
  static void IndexLayers(int layerMask);
  static Vec3 Gravity();
  static void SetGravity(Vec3 gravity);
  static bool QueriesHitTriggers();
  static void SetQueriesHitTriggers(bool hit);
  static void SyncTransforms();
};

}  // namespace engine
