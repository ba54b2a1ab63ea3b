#pragma once
// Inside the physics world: the records kept for every collider and body, and the Bullet world
// they live in. Only the physics module's sources include this.
//
//   Entry         what every Bullet object we add points to (its layers, its kind)
//   ColliderSlot  one per collider taking part: its Bullet shape, and its own Bullet object
//                 when it is static or a trigger (solid colliders of a body are parts of the
//                 body's shape instead)
//   BodySlot      one per Rigidbody or CharacterMotor taking part: the Bullet body
//   PairState     a touching pair of colliders, for the enter / exit calls
//   Impl          the Bullet world and the lists

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/block_pool.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/recycling_allocator.h"
#include "engine/core/transform.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/shape_geometry.h"

namespace engine {

class CharacterJoint;
class CharacterMotor;
class Collider;
class GameObject;
class Rigidbody;

namespace detail {

struct BodySlot;
struct Followed;

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(Vec3 p, Quat q) { return btTransform(ToBt(q), ToBt(p)); }

struct Entry {
  enum class Type : uint8_t { Collider, Body };
  explicit Entry(Type t) : type(t) {}
  // Slots come and go with every unit born and fallen: their room comes from the block pool.
  // Always deleted as what they are (never through an Entry pointer), so the size is theirs.
  static void* operator new(std::size_t bytes) { return pool::Allocate(bytes); }
  static void operator delete(void* p, std::size_t bytes) noexcept { pool::Release(p, bytes); }
  Type type;
  PhysicsWorld::Impl* world = nullptr;  // the world it takes part in
  // The object whose layer is that of every solid collider here (a collider's own, a body's
  // one part), or null: queries mask it out from here.
  const GameObject* layerObject = nullptr;
  uint32_t layerBits = 0;    // the layers of the colliders in this object
  uint32_t collideBits = 0;  // the layers those collide with
  bool movable = false;      // a body, or a trigger that follows one
  bool dynamic = false;      // a dynamic body
  bool trigger = false;      // a trigger collider's own object
  btDbvtNode* layerLeaf = nullptr;  // its leaf in Broadphase::layerTree, while it has one
  uint32_t layerMovedSince = UINT32_MAX;  // its leaf's stamp in Broadphase::layerWear
};

struct ColliderSlot : Entry {
  ColliderSlot() : Entry(Type::Collider) {}
  Collider* collider = nullptr;
  const GameObject* gameObject = nullptr;  // the collider's, read for its layer
  const Transform* transform = nullptr;
  uint32_t serial = 0;
  size_t index = 0;          // in Impl::colliders
  bool untilEnabled = false;  // joined at Awake, waiting for OnEnable (see Impl::watch)
  BodySlot* body = nullptr;  // the body it belongs to, or null when static
  std::unique_ptr<btCollisionShape> shape;
  Vec3 shapeDims{-1.0f};     // what the shape was built for
  ShapeGeometry::Kind shapeKind = ShapeGeometry::Kind::Box;
  bool builtTrigger = false;
  std::unique_ptr<btCollisionObject> object;  // static or trigger: its own object
  bool objectInWorld = false;
  btTransform localPose = btTransform::getIdentity();  // in its body's object frame
  uint64_t seenChange = UINT64_MAX;
  uint64_t chain = 0;  // its ancestry when it last looked for its body (a reparent changes it)
  int layer = -1;
  bool changed = true;    // a property changed since the last sync (queued in Impl::changedColliders)
  bool reattach = false;  // queued to look for its body again (Impl::reattach)
  bool changeQueued = false;  // in Impl::changedColliders
  bool placeQueued = false;   // in Impl::placeQueue
  uint32_t movedSince = UINT32_MAX;  // its stamp in Impl::treeWear (static ones)
  pool::Vector<uint64_t> pairs;

  bool IsSolidPartOf(const BodySlot* b) const { return body == b && b != nullptr && !builtTrigger; }
};

struct BodySlot : Entry {
  BodySlot() : Entry(Type::Body) {}
  Rigidbody* rigidbody = nullptr;  // one of these two
  CharacterMotor* motor = nullptr;
  Component* component = nullptr;
  const Transform* transform = nullptr;
  size_t index = 0;
  bool untilEnabled = false;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btCollisionShape> placeholder;  // for a body without solid colliders
  pool::Vector<ColliderSlot*> colliders;          // every collider that belongs to it
  btTransform massFrame = btTransform::getIdentity();  // the Bullet body's frame in the object's
  btTransform objectFrame = btTransform::getIdentity();  // its inverse, for the write-back
  bool inWorld = false;
  // Without a solid collider a body stays out of the Bullet world: a kinematic one is left
  // alone, a dynamic one ("floating") falls, integrated by the world itself.
  bool floating = false;
  bool kinematic = false;
  bool structureDirty = true;
  bool settingsDirty = true;
  bool queued = false;        // in Impl::dirtyBodies
  bool claimPending = true;   // new: colliders below it that joined before look for their body again
  size_t placedIndex = SIZE_MAX;  // in Impl::placed
  Followed* followed = nullptr;   // its transform's, while placed
  bool teleport = true;  // the next pose set is a jump: no velocity from it
  uint64_t seenChange = UINT64_MAX;
  uint32_t builds = 0;  // how often the Bullet body was rebuilt (joints rebuild after it)
  int depth = 0;
};

static_assert(alignof(ColliderSlot) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__ &&
                  alignof(BodySlot) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
              "the block pool aligns as operator new does");

/// A transform the world follows: the colliders and placed bodies on it, told of its moves.
struct Followed : Transform::ChangeListener {
  // Made and dropped with every unit's parts, as the slots are.
  static void* operator new(std::size_t bytes) { return pool::Allocate(bytes); }
  static void operator delete(void* p, std::size_t bytes) noexcept { pool::Release(p, bytes); }
  PhysicsWorld::Impl* world = nullptr;
  Transform* transform = nullptr;
  pool::Vector<ColliderSlot*> colliders;
  pool::Vector<BodySlot*> bodies;
  bool queued = false;  // in Impl::movedList
  void TransformChanged(Transform& t) override;
};

struct PairState {
  ColliderSlot* a = nullptr;  // the lower serial
  ColliderSlot* b = nullptr;
  bool trigger = false;
  bool entered = false;  // the enter call was made
  bool fresh = true;     // began in this step
  int64_t seenStep = -1;
  Vec3 impulseOnA{0.0f};
};

/// A contact point of a pair begun in this step (Impl::freshPoints), normal toward the pair's a.
struct FreshPoint {
  uint64_t key;
  uint32_t order;  // as Bullet listed them
  ContactPoint point;
};

/// Bullet decides which broadphase pairs to look at through this.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

/// Bullet's pair cache, asked less. Every object's broadphase proxy carries its layers and the
/// layers they collide with (AddToWorld), so that pairs the layers turn down (the dead among the
/// living) go from the proxies alone. A moving object finds its overlaps again each time it
/// leaves its box, most of them pairs that already exist: those are found in the cache without
/// asking the filter again (Bullet would keep them whatever it said).
struct PairCache : btHashedOverlappingPairCache {
  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) override;
};

/// Bullet's dispatcher, which goes through the broadphase's pairs in the order they lie in its
/// array: a crowd's pairs, their objects and contact records lie all over memory, and most of a
/// pair's time went in waiting for them. Its near callback asks for those of the pairs a few
/// places ahead before it handles its own (Prefetch), as a fresh world's pairs made in one go
/// would lie in order.
struct Dispatcher : btCollisionDispatcher {
  Dispatcher(btCollisionConfiguration* config, btOverlappingPairCache* pairs);
  btOverlappingPairCache* pairs;
  btManifoldArray found;  // reused
};

/// Bullet's solver, which turns the contact records of each island into its constraints one
/// after the other: as with the pairs, it asks for the records a few places on and their bodies
/// before it handles one.
struct Solver : btSequentialImpulseConstraintSolver {
  void convertContacts(btPersistentManifold** manifolds, int count, const btContactSolverInfo& info) override;
};

/// What joined or moved in a tree of boxes since it was last rebuilt, and whether that is half of
/// it. A leaf that moves counts once between rebuilds, by a stamp of its own: a tile carried by a
/// tween moves at every step, and counted every time would have the tree rebuilt every few.
struct TreeWear {
  // Bullet's default rebuild pairs the leaves of each group of 128 bottom-up, cubic in the group:
  // on small groups the top-down split does nearly all the work, at a fraction of the cost.
  static constexpr int kBottomUpGroup = 8;

  size_t changed = 0;
  uint32_t rebuilds = 0;  // how often the tree was rebuilt

  void Joined() { ++changed; }
  void Joined(uint32_t& stamp) {
    stamp = rebuilds;
    ++changed;
  }
  /// Counts a move unless the leaf's `stamp` (UINT32_MAX at first) says it counted already.
  bool Moved(uint32_t& stamp) {
    if (stamp == rebuilds) return false;
    stamp = rebuilds;
    ++changed;
    return true;
  }
  bool HalfChanged(int leaves) const { return changed >= 64 && changed * 2 >= static_cast<size_t>(leaves); }
  void Rebuilt() {
    changed = 0;
    ++rebuilds;
  }
};

/// Bullet's broadphase, keeping beside its own two trees one more: of the proxies on the layers
/// queried alone (PhysicsWorld::IndexLayers), every proxy whose layers meet those. A crowd fills
/// the broadphase and its feet ask every step for the ground below them, which the crowd is not:
/// their rays walk this tree instead. Its boxes hold the broadphase's (a little larger, so that
/// a small move leaves them alone), so a ray meets in it every proxy of those layers that it
/// meets in the broadphase.
struct Broadphase : btDbvtBroadphase {
  explicit Broadphase(btOverlappingPairCache* cache) : btDbvtBroadphase(cache) {}
  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                 int group, int mask, btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
  /// The tree holds the proxies on `layers` from now on (none for 0).
  void IndexLayers(uint32_t layers);
  /// Rebuilds the tree when what joined or moved in it since the last rebuild is half of it
  /// (but not within half a second of the last rebuild, counted from the world's `step`).
  void BalanceLayerTree(int64_t step);

  uint32_t indexed = 0;
  btDbvt layerTree;
  TreeWear layerWear;
  int64_t nextLayerRebuild = 0;  // the first step at which it may be rebuilt again
  btAlignedObjectArray<const btDbvtNode*> rayStack;  // reused by ray casts

 private:
  void InsertLayerLeaf(Entry& e, btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax);
};

/// A trigger exit decided while something was taken out; made once the taking out is done.
struct ExitCall {
  Collider* a = nullptr;  // in memory until the end of the frame at least
  Collider* b = nullptr;
  Handle<GameObject> aBody, bBody;  // the objects of the bodies they belonged to
  bool toA = true, toB = true;
  uint64_t order = 0;  // the pair's key
};

struct SweepHit {
  float distance = 0.0f;
  Vec3 normal{0.0f};
  Vec3 point{0.0f};
  ColliderSlot* slot = nullptr;
};

}  // namespace detail

struct PhysicsWorld::Impl {
  explicit Impl(PhysicsWorld& owner);
  ~Impl();

  // Sync (physics_sync.cpp), in its stages.
  /// `checkWatched`: also look at every component waiting for its OnEnable (see `watch`); the
  /// step does, queries leave it to their own test of each collider they meet.
  void Sync(bool checkWatched = true);
  void CheckWatched();
  void SyncColliders();
  void SyncCollider(detail::ColliderSlot& c);
  void SyncBodies();
  void SyncJoints();
  void SyncLayers();
  /// The body a collider belongs to: the nearest body holder on its object or up its hierarchy.
  detail::BodySlot* FindOwner(const detail::ColliderSlot& c) const;
  void ClaimColliders(detail::BodySlot& b);
  void Attach(detail::ColliderSlot& c, detail::BodySlot* owner);
  void BuildShape(detail::ColliderSlot& c, const ShapeGeometry& g);
  void PlaceStandalone(detail::ColliderSlot& c, const ShapeGeometry& g);
  void RebuildBody(detail::BodySlot& b);
  void ApplySettings(detail::BodySlot& b);
  void PlaceBody(detail::BodySlot& b);
  void UpdateBits(detail::BodySlot& b);
  void WakeAround(const btCollisionObject& object);
  /// Whether a dynamic body is in the Bullet world (true as well when too many bodies are to look).
  bool AnyDynamicInWorld();
  /// Rebalances the broadphase once what joined or moved in it (treeWear) is half of it.
  void BalanceTrees();
  void PlaceQueued();
  /// Whether a body, or a trigger following one, is in the Bullet world.
  bool AnyMovableInWorld() const;
  void AddObject(detail::ColliderSlot& c);
  /// Into the Bullet world, its proxy with its layers (PairCache).
  void AddToWorld(detail::BodySlot& b);
  void RemoveColliderSlot(detail::ColliderSlot& c);
  void RemoveBodySlot(detail::BodySlot& b);
  void ApplyForces();
  void StepFloating(float dt);
  void WriteBack();

  // The change lists.
  void QueueBody(detail::BodySlot& b);
  void QueueReattach(detail::ColliderSlot& c);
  void SetPlaced(detail::BodySlot& b, bool placed);
  void QueueJoint(CharacterJoint& j);
  void QueueJointsOf(const detail::BodySlot& b);
  void QueueChanged(detail::ColliderSlot& c);
  detail::Followed& Follow(const Transform& t);
  void Unfollow(const Transform& t, detail::ColliderSlot* c, detail::BodySlot* b);

  // Contacts (physics_contacts.cpp), in its stages.
  void UpdateContacts(int64_t step);
  void GatherPairs(int64_t step);
  void EndUnseenPairs(int64_t step);
  void CallEnters();
  /// Ends every pair of `c`; the trigger exits go to `pendingExits` (to c's side as well only
  /// when `toOwnSide`).
  void EndPairsOf(detail::ColliderSlot& c, bool toOwnSide);
  void ErasePair(uint64_t key);
  /// Bullet's calls when a contact manifold gains its first point and loses its last.
  void ManifoldTouches(const btPersistentManifold* m);
  void ManifoldParts(const btPersistentManifold* m);
  void FlushExits();
  detail::ColliderSlot* SlotOf(const btCollisionObject* o, int childIndex) const;

  // Queries (physics_queries.cpp).
  void RefreshBounds();
  /// Boxes an active object anew in the broadphase where its shape left the box it has.
  void Rebox(btCollisionObject& o);
  bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, uint32_t mask, bool triggers);
  void OverlapSphere(Vec3 center, float radius, uint32_t mask, bool triggers, std::vector<Collider*>& out);
  std::vector<const detail::ColliderSlot*> overlapFound;  // reused by OverlapSphere
  /// The first static or kinematic solid that the capsule (sphere centres `a`, `b`) meets
  /// moving by `delta`; `ignore` is left out, and so are layers outside `mask`.
  bool SweepCapsule(const btConvexShape& shape, const btTransform& from, Vec3 delta, uint32_t mask,
                    const detail::BodySlot* ignore, detail::SweepHit& hit);
  /// The deepest overlap of `object` with static or kinematic solids: how far and which way
  /// to move it out. False when it overlaps nothing.
  bool Penetration(btCollisionObject& object, uint32_t mask, const detail::BodySlot* ignore, Vec3& push);

  bool Watching(const Component& c) const;

  PhysicsWorld& owner;
  btDefaultCollisionConfiguration config;
  detail::PairCache pairCache;
  detail::Dispatcher dispatcher;
  detail::Broadphase broadphase;
  detail::Solver solver;
  btDiscreteDynamicsWorld world;
  detail::PairFilter filter;

  std::vector<std::unique_ptr<detail::ColliderSlot>> colliders;
  std::vector<std::unique_ptr<detail::BodySlot>> bodies;
  std::vector<CharacterMotor*> motors;
  std::vector<CharacterJoint*> joints;  // every enabled joint (CharacterJoint::_index)
  // What changed since the last sync: bodies to rebuild or set up, colliders to find their body
  // again, joints to make again. Moves are found from the transforms' change counts of what
  // takes part (`placed` bodies, registered colliders).
  std::vector<detail::BodySlot*> dirtyBodies;
  std::vector<detail::ColliderSlot*> reattach;
  std::vector<CharacterJoint*> dirtyJoints;
  std::vector<detail::BodySlot*> placed;    // in the Bullet world, or floating
  std::vector<detail::ColliderSlot*> changedColliders;  // new, or a property changed
  std::vector<detail::ColliderSlot*> placeQueue;  // to join the broadphase or move in it (PlaceQueued)
  // The transforms of registered colliders and placed bodies, and those of them that moved
  // since the last sync.
  std::unordered_map<const Transform*, std::unique_ptr<detail::Followed>, std::hash<const Transform*>,
                     std::equal_to<const Transform*>,
                     pool::Allocator<std::pair<const Transform* const, std::unique_ptr<detail::Followed>>>>
      followed;
  std::vector<detail::Followed*> movedList;
  std::vector<detail::BodySlot*> floaters;  // floating: integrated by StepFloating
  std::vector<Rigidbody*> forced;           // with forces added since they were last applied
  // Reused from step to step.
  std::vector<detail::BodySlot*> moving, ordered;
  std::vector<Handle<CharacterMotor>> motorScratch;
  std::vector<uint64_t> begun;
  // Colliders and bodies that joined at Awake and have not had OnEnable yet: a game component
  // waking beside them may disable them before that, which no hook reports.
  struct Watched {
    Handle<Component> component;
    bool collider = false;  // else a Rigidbody
  };
  std::vector<Watched> watch;
  // Pairs begin and end all the time: the table's nodes are kept for the next ones.
  std::unordered_map<uint64_t, detail::PairState, std::hash<uint64_t>, std::equal_to<uint64_t>,
                     RecyclingAllocator<std::pair<const uint64_t, detail::PairState>>>
      pairs;
  pool::Vector<uint64_t> endingKeys;  // EndPairsOf's
  std::vector<const Transform*> claimOpen;  // ClaimColliders's
  std::vector<detail::FreshPoint> freshPoints;  // sorted by pair, then order, for the enter calls
  Collision enterToA, enterToB;                 // reused by CallEnters
  std::vector<detail::ExitCall> pendingExits;
  // The contact manifolds that hold points, in the order they came (a crowd's are mostly empty:
  // boxes that overlap, shapes that do not touch), each with its place in the list. A manifold
  // between two single colliders keeps them and their pair's key (0: not a pair we report), as
  // they were when it began: a change of either takes its object out of the Bullet world, and
  // the manifold with it.
  struct Touching {
    const btPersistentManifold* manifold = nullptr;
    bool single = false;
    detail::ColliderSlot* c0 = nullptr;
    detail::ColliderSlot* c1 = nullptr;
    uint64_t key = 0;
  };
  std::vector<Touching> touching;
  std::unordered_map<const btPersistentManifold*, size_t, std::hash<const btPersistentManifold*>,
                     std::equal_to<const btPersistentManifold*>,
                     RecyclingAllocator<std::pair<const btPersistentManifold* const, size_t>>>
      touchingAt;

  uint32_t collide[kLayerCount];
  uint32_t nextSerial = 1;
  uint64_t layerMovesSeen = UINT64_MAX;  // GameObject::LayerMoves() at the last layer sync
  uint32_t serialSeen = 0;               // nextSerial then
  bool workPending = true;  // something besides a move waits for the next sync
  detail::TreeWear treeWear;  // of the broadphase's two trees
  bool syncing = false;
  // Bullet boxes moving bodies at the start of a step, around where they were and where they
  // were heading; the first query after the step boxes them where they ended up.
  bool boundsStale = false;
  bool matrixChanged = false;  // IgnoreLayerCollision since the last step
  // The layer tree knows the layers of what takes part as the last step read them (SyncLayers).
  // An object moved since onto an indexed layer is in it only from the next step: until then
  // the rays for those layers walk the whole broadphase (GameObject::LayerEntries tells).
  uint64_t indexedEntries = 0;  // the entries onto indexed layers when the layers were read
  uint64_t IndexedEntries() const;
};

}  // namespace engine
