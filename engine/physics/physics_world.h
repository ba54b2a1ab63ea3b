#pragma once
// The physics world: a service of the runtime (Runtime::Current().GetService<PhysicsWorld>()).
// It owns the Bullet world, the layer collision matrix and every body and collider that takes
// part, and runs one step per physics step of the runtime (Phase::Physics), in this order:
//
//   1. character motors move (collide and slide against the world as it stood);
//   2. new, moved and changed colliders and bodies are brought in (the sync): components that
//      joined at Awake and were disabled since go; colliders find their body and take their
//      shape and pose; bodies are rebuilt where their parts changed and take their object's
//      pose where it moved; joints whose bodies changed are made again;
//   3. forces added since the last step are applied; Bullet steps exactly 0.02 s, no sub-steps;
//   4. dynamic bodies write their pose to their object's transform;
//   5. trigger enter / exit and collision enter calls (see ContactReceiver).
//
// Queries (here or through Physics) first bring in whatever changed since the last step or
// query, so they see every collider at its object's current pose. When nothing moved and
// nothing changed, that costs nothing; otherwise the sync works from lists of what changed
// (bodies, colliders looking for their body, joints) and the change counts of what takes part.
//
// A body without a solid collider stays out of the Bullet world: a kinematic one costs nothing
// per step, a dynamic one falls (the world integrates it itself) but touches nothing.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/raycast_hit.h"

namespace engine {

class CharacterJoint;
class CharacterMotor;
class Collider;
class Rigidbody;

class PhysicsWorld : public Service {
 public:
  explicit PhysicsWorld(Runtime& runtime);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The current runtime's world (created on first use).
  static PhysicsWorld& Get() { return Runtime::Current().GetService<PhysicsWorld>(); }

  /// Default (0, -9.81, 0).
  Vec3 Gravity() const;
  void SetGravity(Vec3 gravity);
  /// Whether queries that say UseGlobal report triggers. Default true.
  bool QueriesHitTriggers() const { return _queriesHitTriggers; }
  void SetQueriesHitTriggers(bool hit) { _queriesHitTriggers = hit; }

  /// Layers collide with each other unless told otherwise. Symmetric.
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;
  /// The mask of layers that `layer` collides with.
  uint32_t LayerCollisionMask(int layer) const;
  /// Keeps what lies on these layers in a tree of its own as well, so that a ray cast masked to
  /// them (the ground under a crowd's feet) does not walk through everything else (the crowd).
  /// Only a matter of speed: the answers stay the same. None (0) by default.
  void IndexLayers(int layerMask);
  int IndexedLayers() const;

  /// The nearest collider on a layer of `layerMask` that the ray from `origin` along
  /// `direction` (any length but zero) enters within `maxDistance`. Colliders the ray starts
  /// inside are not hit. Ties go to the collider that joined first.
  bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, int layerMask,
               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// Every collider on a layer of `layerMask` that shares a point with the sphere, each once,
  /// in the order they joined the world.
  std::vector<Collider*> OverlapSphere(Vec3 center, float radius, int layerMask,
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// The same into `out` (emptied first), which keeps its room for the next query.
  void OverlapSphere(Vec3 center, float radius, int layerMask, std::vector<Collider*>& out,
                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  /// Brings in every change since the last step or query (queries do this themselves).
  void SyncTransforms();

  /// Physics steps run so far.
  int64_t StepCount() const { return _stepCount; }
  /// Bodies and colliders taking part now.
  size_t BodyCount() const;
  size_t ColliderCount() const;
  /// How often the broadphase's trees were rebuilt whole (for the benches and tests).
  uint32_t TreeRebuilds() const;
  /// How often the tree of the indexed layers was rebuilt whole (the same).
  uint32_t LayerTreeRebuilds() const;

  struct Impl;

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class CharacterMotor;
  friend class CharacterJoint;

  void Step();
  void InterpolateMotors();

  // Collider and body registration, from their lifecycle hooks.
  void AddCollider(Collider& collider, bool untilEnabled);
  void RemoveCollider(Collider& collider);
  void ColliderChanged(Collider& collider);
  Rigidbody* AttachedRigidbody(const Collider& collider);
  void AddBody(Rigidbody& body, bool untilEnabled);
  void RemoveBody(Rigidbody& body);
  void BodyChanged(Rigidbody& body, bool structure);
  /// Forces added to `body` wait for the next step (until it takes part).
  void QueueForces(Rigidbody& body);
  void ForgetForces(Rigidbody& body);
  void AddMotor(CharacterMotor& motor);
  void RemoveMotor(CharacterMotor& motor);
  void AddJoint(CharacterJoint& joint);
  void RemoveJoint(CharacterJoint& joint);
  void JointChanged(CharacterJoint& joint);
  void ListJoint(CharacterJoint& joint);
  void UnlistJoint(CharacterJoint& joint);

  Runtime& _runtime;
  std::unique_ptr<Impl> _impl;
  bool _queriesHitTriggers = true;
  int64_t _stepCount = 0;
  int _stepHandler = 0;
  int _frameHandler = 0;
};

}  // namespace engine
