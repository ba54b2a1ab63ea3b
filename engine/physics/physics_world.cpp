#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include "engine/core/game_object.h"
#include "engine/physics/bullet_memory.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/character_motor.h"
#include "engine/physics/collider.h"
#include "engine/physics/narrow_phase.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"

namespace engine {

using detail::BodySlot;
using detail::ColliderSlot;
using detail::Entry;

namespace {

// Parts of one compound body may sit on different layers; Bullet asks about each pair of parts.
bool ChildPairAllowed(const btCollisionShape* a, const btCollisionShape* b) {
  const auto* ea = static_cast<const ColliderSlot*>(a->getUserPointer());
  const auto* eb = static_cast<const ColliderSlot*>(b->getUserPointer());
  if (ea == nullptr || eb == nullptr) return true;
  return (ea->layerBits & eb->collideBits) != 0 && (eb->layerBits & ea->collideBits) != 0;
}

// A trigger that follows a body and that body (or another of its triggers).
bool SameBody(const Entry* a, const Entry* b) {
  auto bodyOf = [](const Entry* e) -> const void* {
    if (e->type == Entry::Type::Body) return e;
    return static_cast<const ColliderSlot*>(e)->body;
  };
  const void* x = bodyOf(a);
  return x != nullptr && x == bodyOf(b);
}

// The layers, from the proxies (which carry their Entry's bits).
bool LayersMeet(const btBroadphaseProxy* p0, const btBroadphaseProxy* p1) {
  return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
         (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
}

PhysicsWorld::Impl* WorldOf(const btPersistentManifold* m) {
  const auto* e = static_cast<const Entry*>(m->getBody0()->getUserPointer());
  return e != nullptr ? e->world : nullptr;
}

void ManifoldStarted(btPersistentManifold* const& m) {
  if (PhysicsWorld::Impl* w = WorldOf(m)) w->ManifoldTouches(m);
}

void ManifoldEnded(btPersistentManifold* const& m) {
  if (PhysicsWorld::Impl* w = WorldOf(m)) w->ManifoldParts(m);
}

}  // namespace

btBroadphasePair* detail::PairCache::addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) {
  if (!LayersMeet(p0, p1)) return nullptr;
  if (btBroadphasePair* known = findPair(p0, p1)) return known;
  return btHashedOverlappingPairCache::addOverlappingPair(p0, p1);
}

namespace {
Entry* EntryOf(const btBroadphaseProxy* proxy) {
  return static_cast<Entry*>(static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
}
// How far a leaf of the layer tree reaches past its proxy's box: what moves less stays put.
constexpr btScalar kLayerLeafMargin = 0.05f;

void Prefetch(const void* p, size_t bytes) {
  const char* c = static_cast<const char*>(p);
  for (size_t at = 0; at < bytes; at += 64) __builtin_prefetch(c + at);
}

// A contact record's own fields (its bodies, how many points it holds) follow its four points.
void PrefetchRecordFields(const btPersistentManifold* m) {
  const char* end = reinterpret_cast<const char*>(m) + sizeof(btPersistentManifold);
  __builtin_prefetch(end - 64);
  __builtin_prefetch(end - 1);
}

const btCollisionObject* ObjectOf(const btBroadphaseProxy* proxy) {
  return static_cast<const btCollisionObject*>(proxy->m_clientObject);
}

// A unit's capsule overlaps the boxes of the tiles around it, most only corner to corner. When
// such a pair's contact record is empty and the two lie clear of each other, Bullet's search
// would find nothing again and change nothing (the record has no point to drop): it is skipped.
// The record must already be there, as Bullet makes it at the pair's first search.
bool ApartWithNothingToKeep(const btBroadphasePair& pair, btManifoldArray& records) {
  if (pair.m_algorithm == nullptr) return false;
  const btCollisionObject* capsule = ObjectOf(pair.m_pProxy0);
  const btCollisionObject* box = ObjectOf(pair.m_pProxy1);
  if (capsule->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE) std::swap(capsule, box);
  if (capsule->getCollisionShape()->getShapeType() != CAPSULE_SHAPE_PROXYTYPE ||
      box->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE)
    return false;
  records.resize(0);
  pair.m_algorithm->getAllContactManifolds(records);
  if (records.size() != 1 || records[0]->getNumContacts() != 0) return false;
  // Beyond the record's reach, by a centimetre more than Bullet's search could err.
  constexpr btScalar kSlack = 0.01f;
  return detail::CapsuleClearOfBox(*capsule, *box, records[0]->getContactBreakingThreshold() + kSlack);
}

// Before a pair is handled, what the pairs a few places on will need, each stage one load away
// from the last: their proxies, then their objects and algorithms, then their shapes and
// contact records.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
  auto& own = static_cast<detail::Dispatcher&>(d);
  btBroadphasePairArray& all = own.pairs->getOverlappingPairArray();
  const int n = all.size();
  // Its place in the array (Bullet goes through it in order), if it lies there.
  const uintptr_t at = reinterpret_cast<uintptr_t>(&pair);
  const uintptr_t first = n > 0 ? reinterpret_cast<uintptr_t>(&all[0]) : 0;
  if (n > 0 && at >= first && at < first + static_cast<uintptr_t>(n) * sizeof(btBroadphasePair)) {
    const int i = static_cast<int>((at - first) / sizeof(btBroadphasePair));
    constexpr int kProxies = 12, kObjects = 6, kRecords = 3;
    if (i + kProxies < n) {
      const btBroadphasePair& p = all[i + kProxies];
      __builtin_prefetch(p.m_pProxy0);
      __builtin_prefetch(p.m_pProxy1);
    }
    if (i + kObjects < n) {
      const btBroadphasePair& p = all[i + kObjects];
      Prefetch(ObjectOf(p.m_pProxy0), sizeof(btCollisionObject));
      Prefetch(ObjectOf(p.m_pProxy1), sizeof(btCollisionObject));
      if (p.m_algorithm != nullptr) __builtin_prefetch(p.m_algorithm);
    }
    if (i + kRecords < n) {
      const btBroadphasePair& p = all[i + kRecords];
      const btCollisionObject* a = ObjectOf(p.m_pProxy0);
      const btCollisionObject* b = ObjectOf(p.m_pProxy1);
      if (a->isActive() || b->isActive()) {
        __builtin_prefetch(a->getCollisionShape());
        __builtin_prefetch(b->getCollisionShape());
        if (p.m_algorithm != nullptr) {
          own.found.resize(0);
          p.m_algorithm->getAllContactManifolds(own.found);
          for (int k = 0; k < own.found.size(); ++k) {
            PrefetchRecordFields(own.found[k]);
            Prefetch(own.found[k], sizeof(btManifoldPoint));
          }
        }
      }
    }
  }
  if (ApartWithNothingToKeep(pair, own.found)) return;
  btCollisionDispatcher::defaultNearCallback(pair, d, info);
}

}  // namespace

void detail::Solver::convertContacts(btPersistentManifold** manifolds, int count, const btContactSolverInfo& info) {
  // As Bullet's own, one record after the other; first the record's own fields (after its
  // points) a few places on, then, once those are in, its points in use and its bodies.
  constexpr int kRecord = 6, kBodies = 3;
  for (int i = 0; i < count; ++i) {
    if (i + kRecord < count) PrefetchRecordFields(manifolds[i + kRecord]);
    if (i + kBodies < count) {
      const btPersistentManifold* m = manifolds[i + kBodies];
      Prefetch(m, sizeof(btManifoldPoint) * static_cast<size_t>(m->getNumContacts()));
      Prefetch(m->getBody0(), sizeof(btRigidBody));
      Prefetch(m->getBody1(), sizeof(btRigidBody));
    }
    convertContact(manifolds[i], info);
  }
}

detail::Dispatcher::Dispatcher(btCollisionConfiguration* config, btOverlappingPairCache* cache)
    : btCollisionDispatcher(config), pairs(cache) {
  setNearCallback(&NearCallback);
}

btBroadphaseProxy* detail::Broadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                                  void* userPtr, int group, int mask, btDispatcher* dispatcher) {
  btBroadphaseProxy* proxy =
      btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, group, mask, dispatcher);
  if ((static_cast<uint32_t>(group) & indexed) != 0)
    if (Entry* e = EntryOf(proxy)) InsertLayerLeaf(*e, proxy, aabbMin, aabbMax);
  return proxy;
}

void detail::Broadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  if (Entry* e = EntryOf(proxy); e != nullptr && e->layerLeaf != nullptr) {
    layerTree.remove(e->layerLeaf);
    e->layerLeaf = nullptr;
  }
  btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void detail::Broadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                 btDispatcher* dispatcher) {
  btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
  if ((static_cast<uint32_t>(proxy->m_collisionFilterGroup) & indexed) == 0) return;
  if (Entry* e = EntryOf(proxy); e != nullptr && e->layerLeaf != nullptr) {
    btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
    if (layerTree.update(e->layerLeaf, box, kLayerLeafMargin)) layerWear.Moved(e->layerMovedSince);
  }
}

void detail::Broadphase::InsertLayerLeaf(Entry& e, btBroadphaseProxy* proxy, const btVector3& aabbMin,
                                         const btVector3& aabbMax) {
  btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
  box.Expand(btVector3(kLayerLeafMargin, kLayerLeafMargin, kLayerLeafMargin));
  e.layerLeaf = layerTree.insert(box, proxy);
  layerWear.Joined(e.layerMovedSince);
}

// Leaves go in and move one by one, each beside the nearest: a level's tiles, made row by row and
// carried up and down together, leave long chains that every ray walks. So the tree is rebuilt
// when half of it is new or moved, but while tiles are carried all of them move at every step,
// and rebuilt at every step it would cost more than the walks it saves: at most twice a second.
// A ray meets the same leaves in another order, and the nearest of them wins whatever the order.
void detail::Broadphase::BalanceLayerTree(int64_t step) {
  constexpr int64_t kStepsApart = 25;
  if (!layerWear.HalfChanged(layerTree.m_leaves) || step < nextLayerRebuild) return;
  layerTree.optimizeTopDown(TreeWear::kBottomUpGroup);
  layerWear.Rebuilt();
  nextLayerRebuild = step + kStepsApart;
}

void detail::Broadphase::IndexLayers(uint32_t layers) {
  if (layers == indexed) return;
  indexed = layers;
  struct Leaves : btDbvt::ICollide {
    void Process(const btDbvtNode* leaf) override {
      if (Entry* e = EntryOf(static_cast<const btBroadphaseProxy*>(leaf->data))) e->layerLeaf = nullptr;
    }
  } leaves;
  if (layerTree.m_root != nullptr) btDbvt::enumLeaves(layerTree.m_root, leaves);
  layerTree.clear();
  layerWear.changed = 0;
  if (layers == 0) return;
  struct Add : btDbvt::ICollide {
    Broadphase* self;
    void Process(const btDbvtNode* leaf) override {
      auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
      if ((static_cast<uint32_t>(proxy->m_collisionFilterGroup) & self->indexed) == 0) return;
      if (Entry* e = EntryOf(proxy)) self->InsertLayerLeaf(*e, proxy, proxy->m_aabbMin, proxy->m_aabbMax);
    }
  } add;
  add.self = this;
  for (btDbvt& set : m_sets)
    if (set.m_root != nullptr) btDbvt::enumLeaves(set.m_root, add);
}

uint64_t PhysicsWorld::Impl::IndexedEntries() const {
  uint64_t n = 0;
  for (int layer = 0; layer < kLayerCount; ++layer)
    if ((broadphase.indexed >> layer) & 1u) n += GameObject::LayerEntries(layer);
  return n;
}

bool detail::PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  if (!LayersMeet(p0, p1)) return false;
  const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
  const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
  const auto* a = static_cast<const Entry*>(o0->getUserPointer());
  const auto* b = static_cast<const Entry*>(o1->getUserPointer());
  if (a == nullptr || b == nullptr) return false;
  if (!a->movable && !b->movable) return false;  // static with static
  // Without a dynamic body on either side only a trigger makes the pair worth looking at.
  if (!a->dynamic && !b->dynamic && !a->trigger && !b->trigger) return false;
  return !SameBody(a, b);
}

// Bullet's contact and pair pools are made whole and written through at once: its default of
// 4,096 each held some 5 MB from the first frame on, for a battle that may never come. A
// crowd's pairs past them come from our own blocks (bullet_memory.cpp) as they are needed.
static btDefaultCollisionConstructionInfo SmallPools() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 512;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
  return info;
}

PhysicsWorld::Impl::Impl(PhysicsWorld& o)
    : owner(o),
      config(SmallPools()),
      dispatcher(&config, &pairCache),
      broadphase(&pairCache),
      world(&dispatcher, &broadphase, &solver, &config) {
  world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
  world.setForceUpdateAllAabbs(false);  // static objects are updated when they move
  world.getPairCache()->setOverlapFilterCallback(&filter);
  for (uint32_t& row : collide) row = ~0u;
  gCompoundChildShapePairCallback = &ChildPairAllowed;
  gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
  // For every world there is: objects of ours point to their entry, which knows its world;
  // other objects (a bare Bullet world's) point to nothing.
  gContactStartedCallback = &ManifoldStarted;
  gContactEndedCallback = &ManifoldEnded;
}

PhysicsWorld::Impl::~Impl() {
  // Bullet objects leave the world before the world goes.
  for (CharacterJoint* j : joints) j->DropConstraint();
  for (auto& b : bodies)
    if (b->inWorld) world.removeRigidBody(b->body.get());
  for (auto& c : colliders)
    if (c->objectInWorld) world.removeCollisionObject(c->object.get());
  gCompoundChildShapePairCallback = nullptr;
  gCompoundCompoundChildShapePairCallback = nullptr;
  // Whatever still takes part (its components outlive the world) is no longer followed.
  for (auto& [transform, f] : followed)
    if (f->transform->Listener() == f.get()) f->transform->SetListener(nullptr);
}

bool PhysicsWorld::Impl::Watching(const Component& c) const {
  for (const auto& w : watch)
    if (w.component.Get() == &c) return true;
  return false;
}

PhysicsWorld::PhysicsWorld(Runtime& runtime)
    : _runtime(runtime), _impl((detail::UseBulletHeap(), std::make_unique<Impl>(*this))) {
  _stepHandler = runtime.AddPhaseHandler(Phase::Physics, [this] { Step(); });
  // Interpolating motors show their pose between steps from the start of every frame.
  _frameHandler = runtime.AddPhaseHandler(Phase::Input, [this] { InterpolateMotors(); });
}

PhysicsWorld::~PhysicsWorld() {
  _runtime.RemovePhaseHandler(_stepHandler);
  _runtime.RemovePhaseHandler(_frameHandler);
}

Vec3 PhysicsWorld::Gravity() const { return detail::FromBt(_impl->world.getGravity()); }

void PhysicsWorld::SetGravity(Vec3 gravity) {
  _impl->world.setGravity(detail::ToBt(gravity));
  for (auto& b : _impl->bodies)
    if (b->inWorld && !b->kinematic) b->body->activate(true);
}

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  assert(layerA >= 0 && layerA < kLayerCount && layerB >= 0 && layerB < kLayerCount && "layers run from 0 to 31");
  uint32_t* m = _impl->collide;
  if (ignore) {
    m[layerA] &= ~(1u << layerB);
    m[layerB] &= ~(1u << layerA);
  } else {
    m[layerA] |= 1u << layerB;
    m[layerB] |= 1u << layerA;
  }
  // Every collider's bits are read again at the next step, and every pair decided again.
  _impl->matrixChanged = true;
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
  return (_impl->collide[layerA] & (1u << layerB)) == 0;
}

uint32_t PhysicsWorld::LayerCollisionMask(int layer) const { return _impl->collide[layer]; }

void PhysicsWorld::IndexLayers(int layerMask) {
  Impl& w = *_impl;
  if (static_cast<uint32_t>(layerMask) == w.broadphase.indexed) return;
  w.broadphase.IndexLayers(static_cast<uint32_t>(layerMask));
  // The tree has the layers as the last step read them: the next one vouches for it.
  w.indexedEntries = UINT64_MAX;
}

int PhysicsWorld::IndexedLayers() const { return static_cast<int>(_impl->broadphase.indexed); }

size_t PhysicsWorld::BodyCount() const { return _impl->bodies.size(); }
size_t PhysicsWorld::ColliderCount() const { return _impl->colliders.size(); }
uint32_t PhysicsWorld::TreeRebuilds() const { return _impl->treeWear.rebuilds; }
uint32_t PhysicsWorld::LayerTreeRebuilds() const { return _impl->broadphase.layerWear.rebuilds; }

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                           QueryTriggerInteraction triggers) {
  const bool hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                           (triggers == QueryTriggerInteraction::UseGlobal && _queriesHitTriggers);
  return _impl->Raycast(origin, direction, hit, maxDistance, static_cast<uint32_t>(layerMask), hitTriggers);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius, int layerMask,
                                                   QueryTriggerInteraction triggers) {
  std::vector<Collider*> out;
  OverlapSphere(center, radius, layerMask, out, triggers);
  return out;
}

void PhysicsWorld::OverlapSphere(Vec3 center, float radius, int layerMask, std::vector<Collider*>& out,
                                 QueryTriggerInteraction triggers) {
  const bool hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                           (triggers == QueryTriggerInteraction::UseGlobal && _queriesHitTriggers);
  _impl->OverlapSphere(center, radius, static_cast<uint32_t>(layerMask), hitTriggers, out);
}

void PhysicsWorld::SyncTransforms() { _impl->Sync(); }

void PhysicsWorld::Step() {
  Impl& w = *_impl;
  ++_stepCount;
  const float dt = static_cast<float>(Runtime::kFixedDeltaTime);

  // Motors move first, against the world as the last step left it plus what moved since.
  w.Sync();
  w.SyncLayers();
  // A motor may take another out as it moves: walk a copy (kept from step to step).
  std::vector<Handle<CharacterMotor>>& motors = w.motorScratch;
  motors.assign(w.motors.begin(), w.motors.end());
  for (auto& m : motors)
    if (CharacterMotor* motor = m.Get()) motor->Simulate(dt);

  w.Sync();
  w.ApplyForces();
  w.world.stepSimulation(dt, 0, dt);
  w.StepFloating(dt);
  w.boundsStale = true;
  w.WriteBack();
  for (auto& m : motors)
    if (CharacterMotor* motor = m.Get()) motor->ShowPose();
  // Contacts straight from the step. What the write-back moved besides the bodies (their
  // children, say) is brought in by the next query or step, like any other move.
  w.UpdateContacts(_stepCount);
}

void PhysicsWorld::InterpolateMotors() {
  for (CharacterMotor* m : _impl->motors) m->ShowPose();
}

// --- Registration ---------------------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider& collider, bool untilEnabled) {
  Impl& w = *_impl;
  if (collider._slot != nullptr) {
    if (!untilEnabled) collider._slot->untilEnabled = false;
    return;
  }
  auto slot = std::make_unique<ColliderSlot>();
  slot->world = &w;
  slot->collider = &collider;
  slot->gameObject = &collider.gameObject();
  slot->layerObject = slot->gameObject;
  slot->transform = &collider.transform();
  slot->serial = w.nextSerial++;
  slot->index = w.colliders.size();
  slot->untilEnabled = untilEnabled;
  slot->pairs.reserve(4);  // its first touches, made while it joins rather than in a step
  collider._slot = slot.get();
  w.colliders.push_back(std::move(slot));
  if (untilEnabled) w.watch.push_back({Handle<Component>(&collider), true});
  w.Follow(collider.transform()).colliders.push_back(collider._slot);
  w.QueueChanged(*collider._slot);
  w.workPending = true;
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
  if (collider._slot == nullptr) return;
  _impl->RemoveColliderSlot(*collider._slot);
  _impl->FlushExits();
}

void PhysicsWorld::ColliderChanged(Collider& collider) {
  if (collider._slot == nullptr) return;
  _impl->QueueChanged(*collider._slot);
}

Rigidbody* PhysicsWorld::AttachedRigidbody(const Collider& collider) {
  _impl->Sync();
  const ColliderSlot* slot = collider._slot;
  return slot != nullptr && slot->body != nullptr ? slot->body->rigidbody : nullptr;
}

void PhysicsWorld::AddBody(Rigidbody& body, bool untilEnabled) {
  Impl& w = *_impl;
  if (body.bodySlot != nullptr) {
    if (!untilEnabled) body.bodySlot->untilEnabled = false;
    return;
  }
  auto slot = std::make_unique<BodySlot>();
  slot->world = &w;
  slot->rigidbody = &body;
  slot->component = &body;
  slot->transform = &body.transform();
  slot->index = w.bodies.size();
  slot->untilEnabled = untilEnabled;
  slot->kinematic = body.IsKinematic();
  body.bodySlot = slot.get();
  w.bodies.push_back(std::move(slot));
  if (untilEnabled) w.watch.push_back({Handle<Component>(&body), false});
  w.QueueBody(*body.bodySlot);
}

void PhysicsWorld::RemoveBody(Rigidbody& body) {
  if (body.bodySlot == nullptr) return;
  _impl->RemoveBodySlot(*body.bodySlot);
  _impl->FlushExits();
}

void PhysicsWorld::BodyChanged(Rigidbody& body, bool structure) {
  if (body.bodySlot == nullptr) return;
  if (structure) {
    body.bodySlot->structureDirty = true;
  } else {
    body.bodySlot->settingsDirty = true;
  }
  _impl->QueueBody(*body.bodySlot);
}

void PhysicsWorld::QueueForces(Rigidbody& body) {
  if (body._forcesQueued) return;
  body._forcesQueued = true;
  _impl->forced.push_back(&body);
}

void PhysicsWorld::ForgetForces(Rigidbody& body) {
  if (!body._forcesQueued) return;
  body._forcesQueued = false;
  std::erase(_impl->forced, &body);
}

void PhysicsWorld::AddMotor(CharacterMotor& motor) {
  Impl& w = *_impl;
  if (motor.bodySlot != nullptr) return;
  auto slot = std::make_unique<BodySlot>();
  slot->world = &w;
  slot->motor = &motor;
  slot->component = &motor;
  slot->transform = &motor.transform();
  slot->index = w.bodies.size();
  slot->kinematic = true;
  motor.bodySlot = slot.get();
  w.bodies.push_back(std::move(slot));
  w.motors.push_back(&motor);
  w.QueueBody(*motor.bodySlot);
}

void PhysicsWorld::RemoveMotor(CharacterMotor& motor) {
  std::erase(_impl->motors, &motor);
  if (motor.bodySlot == nullptr) return;
  _impl->RemoveBodySlot(*motor.bodySlot);
  _impl->FlushExits();
}

// A joint is listed with both its bodies, so that a change of either makes only it again.
void PhysicsWorld::AddJoint(CharacterJoint& joint) {
  Impl& w = *_impl;
  if (joint._index == SIZE_MAX) {
    joint._index = w.joints.size();
    w.joints.push_back(&joint);
  }
  ListJoint(joint);
  w.QueueJoint(joint);
}

void PhysicsWorld::RemoveJoint(CharacterJoint& joint) {
  Impl& w = *_impl;
  joint.DropConstraint();
  UnlistJoint(joint);
  if (joint._queued) {
    std::erase(w.dirtyJoints, &joint);
    joint._queued = false;
  }
  if (joint._index != SIZE_MAX) {
    CharacterJoint* last = w.joints.back();
    w.joints[joint._index] = last;
    last->_index = joint._index;
    w.joints.pop_back();
    joint._index = SIZE_MAX;
  }
}

void PhysicsWorld::JointChanged(CharacterJoint& joint) {
  // The connected body may be another now.
  UnlistJoint(joint);
  ListJoint(joint);
  _impl->QueueJoint(joint);
}

void PhysicsWorld::ListJoint(CharacterJoint& joint) {
  Rigidbody* own = joint.OwnBody();
  Rigidbody* other = joint._connected.Get();
  joint._listedOwn = own;
  joint._listedConnected = other;
  for (Rigidbody* body : {own, other})
    if (body != nullptr && std::find(body->_joints.begin(), body->_joints.end(), &joint) == body->_joints.end())
      body->_joints.push_back(&joint);
}

void PhysicsWorld::UnlistJoint(CharacterJoint& joint) {
  for (Rigidbody* body : {joint._listedOwn.Get(), joint._listedConnected.Get()})
    if (body != nullptr) std::erase(body->_joints, &joint);
  joint._listedOwn = nullptr;
  joint._listedConnected = nullptr;
}

}  // namespace engine
