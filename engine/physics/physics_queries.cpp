// Ray casts, sphere overlaps and the character motor's capsule sweeps.
//
// Ray casts and overlaps ask Bullet's broadphase which objects' boxes they touch, then test the
// colliders in those exactly (shape_geometry.h). Sweeps use Bullet's convex casts.

#include <algorithm>
#include <optional>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_internal.h"

namespace engine {

using detail::BodySlot;
using detail::ColliderSlot;
using detail::Entry;
using detail::FromBt;
using detail::ToBt;

namespace {

// Calls `test` for each collider that belongs to the Bullet object of a broadphase proxy:
// a collider's own object holds one, a body's holds its solid parts. Those of an object on one
// layer outside `mask` are left out at once (most of what a crowd's feet rays meet).
template <class Fn>
void ForEachCollider(const btBroadphaseProxy* proxy, uint32_t mask, Fn&& test) {
  const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  const auto* e = static_cast<const Entry*>(o->getUserPointer());
  if (e == nullptr) return;
  if (e->layerObject != nullptr && (mask & (1u << e->layerObject->Layer())) == 0) return;
  if (e->type == Entry::Type::Collider) {
    test(*static_cast<ColliderSlot*>(const_cast<Entry*>(e)));
    return;
  }
  for (ColliderSlot* c : static_cast<const BodySlot*>(e)->colliders)
    if (!c->builtTrigger) test(*c);
}

bool Passes(const ColliderSlot& c, uint32_t mask, bool triggers) {
  if (c.builtTrigger && !triggers) return false;
  if ((mask & (1u << c.gameObject->Layer())) == 0) return false;
  // One that joined at Awake and was disabled before its OnEnable is not there any more; the
  // next step takes it out (a query does not look through every such collider).
  return !c.untilEnabled || c.collider->IsActiveAndEnabled();
}

}  // namespace

void PhysicsWorld::Impl::RefreshBounds() {
  if (!boundsStale) return;
  boundsStale = false;
  // The active objects only: static ones are boxed when they move.
  btCollisionObjectArray& objects = world.getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i)
    if (objects[i]->isActive()) Rebox(*objects[i]);
}

// Bullet boxes every active object anew at the start of each step, around where it is and where
// it is heading, with the contact margin. Between steps a query needs no more than a box that
// holds the shape (it tests each collider exactly): most moves stay inside the box they have,
// a body that ends a step about where it was heading or one turning on its own axis, and those
// leave the broadphase alone.
void PhysicsWorld::Impl::Rebox(btCollisionObject& o) {
  const btBroadphaseProxy* proxy = o.getBroadphaseHandle();
  if (proxy == nullptr) return;
  btVector3 lo, hi;
  o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
  const btVector3& haveLo = proxy->m_aabbMin;
  const btVector3& haveHi = proxy->m_aabbMax;
  if (lo.x() >= haveLo.x() && lo.y() >= haveLo.y() && lo.z() >= haveLo.z() && hi.x() <= haveHi.x() &&
      hi.y() <= haveHi.y() && hi.z() <= haveHi.z())
    return;
  world.updateSingleAabb(&o);
}

bool PhysicsWorld::Impl::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, uint32_t mask,
                                 bool triggers) {
  const float length = glm::length(direction);
  if (!(length > 1e-12f) || !(maxDistance >= 0.0f)) return false;
  Sync(false);
  RefreshBounds();
  const Vec3 dir = direction / length;
  // The broadphase wants a finite segment.
  const float reach = std::min(maxDistance, 1e6f);

  struct Callback : btBroadphaseRayCallback {
    Vec3 origin, dir;
    float reach;
    uint32_t mask;
    bool triggers;
    std::optional<ShapeGeometry::RayHit> best;
    const ColliderSlot* bestSlot = nullptr;

    bool process(const btBroadphaseProxy* proxy) override {
      ForEachCollider(proxy, mask, [&](ColliderSlot& c) {
        if (!Passes(c, mask, triggers)) return;
        const auto h = c.collider->Geometry().Raycast(origin, dir, reach);
        if (!h) return;
        if (best && (h->distance > best->distance || (h->distance == best->distance && c.serial > bestSlot->serial)))
          return;
        best = h;
        bestSlot = &c;
      });
      return true;
    }
  } cb;
  cb.origin = origin;
  cb.dir = dir;
  cb.reach = reach;
  cb.mask = mask;
  cb.triggers = triggers;
  const btVector3 from = ToBt(origin), to = ToBt(origin + dir * reach);
  const btVector3 d = ToBt(dir);
  for (int i = 0; i < 3; ++i) {
    cb.m_rayDirectionInverse[i] = d[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / d[i];
    cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0.0f;
  }
  cb.m_lambda_max = d.dot(to - from);
  // The layer tree holds every proxy on those layers, unless something came onto one since the
  // layers were last read.
  const uint32_t indexed = broadphase.indexed;
  if (indexed != 0 && (mask & ~indexed) == 0 && IndexedEntries() == indexedEntries) {
    struct Leaves : btDbvt::ICollide {
      btBroadphaseRayCallback* ray;
      void Process(const btDbvtNode* leaf) override { ray->process(static_cast<btBroadphaseProxy*>(leaf->data)); }
    } leaves;
    leaves.ray = &cb;
    broadphase.BalanceLayerTree(owner.StepCount());
    const btVector3 none(0, 0, 0);
    broadphase.layerTree.rayTestInternal(broadphase.layerTree.m_root, from, to, cb.m_rayDirectionInverse, cb.m_signs,
                                         cb.m_lambda_max, none, none, broadphase.rayStack, leaves);
  } else {
    broadphase.rayTest(from, to, cb);
  }
  if (!cb.best) return false;
  hit.distance = cb.best->distance;
  hit.point = origin + dir * cb.best->distance;
  hit.normal = cb.best->normal;
  hit.collider = cb.bestSlot->collider;
  return true;
}

void PhysicsWorld::Impl::OverlapSphere(Vec3 center, float radius, uint32_t mask, bool triggers,
                                       std::vector<Collider*>& out) {
  out.clear();
  if (!(radius >= 0.0f)) return;
  Sync(false);
  RefreshBounds();
  struct Callback : btBroadphaseAabbCallback {
    Vec3 center;
    float radius;
    uint32_t mask;
    bool triggers;
    std::vector<const ColliderSlot*>* found;
    bool process(const btBroadphaseProxy* proxy) override {
      ForEachCollider(proxy, mask, [&](ColliderSlot& c) {
        if (Passes(c, mask, triggers) && c.collider->Geometry().OverlapsSphere(center, radius)) found->push_back(&c);
      });
      return true;
    }
  } cb;
  overlapFound.clear();
  cb.found = &overlapFound;
  cb.center = center;
  cb.radius = radius;
  cb.mask = mask;
  cb.triggers = triggers;
  broadphase.aabbTest(ToBt(center - Vec3(radius)), ToBt(center + Vec3(radius)), cb);
  std::sort(overlapFound.begin(), overlapFound.end(), [](auto* x, auto* y) { return x->serial < y->serial; });
  overlapFound.erase(std::unique(overlapFound.begin(), overlapFound.end()), overlapFound.end());
  for (const ColliderSlot* c : overlapFound) out.push_back(c->collider);
}

namespace {

// What a character bumps into: static and kinematic solids on its layers, not itself.
bool Blocks(const Entry* e, uint32_t mask, const BodySlot* ignore) {
  if (e == nullptr) return false;
  if (e->type == Entry::Type::Body) {
    const auto* b = static_cast<const BodySlot*>(e);
    return b != ignore && !b->dynamic && (b->layerBits & mask) != 0;
  }
  const auto* c = static_cast<const ColliderSlot*>(e);
  return !c->builtTrigger && (c->layerBits & mask) != 0;
}

}  // namespace

bool PhysicsWorld::Impl::SweepCapsule(const btConvexShape& shape, const btTransform& from, Vec3 delta, uint32_t mask,
                                      const BodySlot* ignore, detail::SweepHit& hit) {
  if (glm::dot(delta, delta) < 1e-14f) return false;
  struct Callback : btCollisionWorld::ConvexResultCallback {
    const PhysicsWorld::Impl* world;
    uint32_t mask;
    const BodySlot* ignore;
    detail::SweepHit hit;
    bool any = false;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      return Blocks(static_cast<const Entry*>(o->getUserPointer()), mask, ignore);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
      const int child = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
      ColliderSlot* slot = world->SlotOf(r.m_hitCollisionObject, child);
      if (slot == nullptr || slot->builtTrigger || (slot->layerBits & mask) == 0) return m_closestHitFraction;
      if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
      m_closestHitFraction = r.m_hitFraction;
      const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                             : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      hit.normal = FromBt(n.normalized());
      hit.point = FromBt(r.m_hitPointLocal);
      hit.slot = slot;
      hit.distance = r.m_hitFraction;  // a fraction until the end
      any = true;
      return r.m_hitFraction;
    }
  } cb;
  cb.world = this;
  cb.mask = mask;
  cb.ignore = ignore;
  btTransform to = from;
  to.setOrigin(from.getOrigin() + ToBt(delta));
  world.convexSweepTest(&shape, from, to, cb, 0.0f);
  if (!cb.any) return false;
  hit = cb.hit;
  hit.distance *= glm::length(delta);
  return true;
}

bool PhysicsWorld::Impl::Penetration(btCollisionObject& object, uint32_t mask, const BodySlot* ignore, Vec3& push) {
  struct Callback : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld::Impl* world;
    const btCollisionObject* self;
    uint32_t mask;
    const BodySlot* ignore;
    float depth = 0.0f;
    btVector3 dir{0, 0, 0};
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      return o != self && Blocks(static_cast<const Entry*>(o->getUserPointer()), mask, ignore);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
      const float d = cp.getDistance();
      if (d >= 0.0f) return 0;
      // Bullet's normal points from the second object toward the first.
      const bool selfFirst = w0->getCollisionObject() == self;
      const btCollisionObject* other = selfFirst ? w1->getCollisionObject() : w0->getCollisionObject();
      ColliderSlot* slot = world->SlotOf(other, selfFirst ? index1 : index0);
      if (slot == nullptr || slot->builtTrigger || (slot->layerBits & mask) == 0) return 0;
      if (-d > depth) {
        depth = -d;
        dir = selfFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
      }
      return 0;
    }
  } cb;
  cb.world = this;
  cb.self = &object;
  cb.mask = mask;
  cb.ignore = ignore;
  world.contactTest(&object, cb);
  if (cb.depth <= 0.0f) return false;
  push = FromBt(cb.dir) * cb.depth;
  return true;
}

}  // namespace engine
