// Bringing the scene into the Bullet world: colliders and bodies that came, went, moved or
// changed; forces; the write-back of dynamic bodies.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/game_object.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/character_motor.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"

namespace engine {

using detail::BodySlot;
using detail::ColliderSlot;
using detail::Entry;
using detail::FromBt;
using detail::ToBt;

namespace {

Vec3 ShapeDims(const ShapeGeometry& g) {
  switch (g.kind) {
    case ShapeGeometry::Kind::Box: return g.halfExtents;
    case ShapeGeometry::Kind::Sphere: return {g.radius, 0.0f, 0.0f};
    case ShapeGeometry::Kind::Capsule: return {g.radius, glm::length(g.b - g.a) * 0.5f, 0.0f};
  }
  return {};
}

bool NearlyEqual(Vec3 a, Vec3 b) {
  const Vec3 d = glm::abs(a - b);
  const float tol = 1e-6f * std::max(1.0f, std::max({std::abs(a.x), std::abs(a.y), std::abs(a.z)}));
  return d.x <= tol && d.y <= tol && d.z <= tol;
}

bool NearlyEqual(const btTransform& a, const btTransform& b) {
  if ((a.getOrigin() - b.getOrigin()).length2() > 1e-10f) return false;
  return std::abs(a.getRotation().dot(b.getRotation())) > 1.0f - 1e-7f;
}

float Volume(const ColliderSlot& c) {
  const Vec3 d = c.shapeDims;
  constexpr float pi = std::numbers::pi_v<float>;
  switch (c.shapeKind) {
    case ShapeGeometry::Kind::Box: return 8.0f * d.x * d.y * d.z;
    case ShapeGeometry::Kind::Sphere: return 4.0f / 3.0f * pi * d.x * d.x * d.x;
    case ShapeGeometry::Kind::Capsule: return pi * d.x * d.x * (2.0f * d.y) + 4.0f / 3.0f * pi * d.x * d.x * d.x;
  }
  return 0.0f;
}

// The pose of a collider's shape in its body's object frame (rigid: the scale is in the shape).
btTransform LocalPose(const BodySlot& b, const ShapeGeometry& g) {
  const Quat inv = glm::inverse(b.transform->Rotation());
  return ToBt(inv * (g.center - b.transform->Position()), glm::normalize(inv * g.rotation));
}

// Bullet damps by (1 - d)^dt per step; the bodies here divide by (1 + drag dt).
float BulletDamping(float drag) {
  const float dt = static_cast<float>(Runtime::kFixedDeltaTime);
  return std::clamp(1.0f - std::pow(1.0f + std::max(0.0f, drag) * dt, -1.0f / dt), 0.0f, 1.0f);
}

// The slot keeps its object's transform as read-only; the write-back is what moves it.
Transform& MutableTransform(const BodySlot& b) { return const_cast<Transform&>(*b.transform); }

}  // namespace

// --- The change lists -------------------------------------------------------------------------

void PhysicsWorld::Impl::QueueBody(BodySlot& b) {
  if (b.queued) return;
  b.queued = true;
  dirtyBodies.push_back(&b);
  workPending = true;
}

void PhysicsWorld::Impl::QueueReattach(ColliderSlot& c) {
  if (c.reattach) return;
  c.reattach = true;
  reattach.push_back(&c);
  workPending = true;
}

void PhysicsWorld::Impl::SetPlaced(BodySlot& b, bool on) {
  if (on == (b.placedIndex != SIZE_MAX)) return;
  if (on) {
    b.placedIndex = placed.size();
    placed.push_back(&b);
    b.followed = &Follow(*b.transform);
    b.followed->bodies.push_back(&b);
    return;
  }
  b.followed = nullptr;
  Unfollow(*b.transform, nullptr, &b);
  BodySlot* last = placed.back();
  placed[b.placedIndex] = last;
  last->placedIndex = b.placedIndex;
  placed.pop_back();
  b.placedIndex = SIZE_MAX;
}

void PhysicsWorld::Impl::QueueChanged(ColliderSlot& c) {
  c.changed = true;
  workPending = true;
  if (c.changeQueued) return;
  c.changeQueued = true;
  changedColliders.push_back(&c);
}

void detail::Followed::TransformChanged(Transform&) {
  if (queued) return;
  queued = true;
  world->movedList.push_back(this);
}

detail::Followed& PhysicsWorld::Impl::Follow(const Transform& t) {
  auto& entry = followed[&t];
  if (!entry) {
    entry = std::make_unique<detail::Followed>();
    entry->world = this;
    entry->transform = const_cast<Transform*>(&t);
    entry->transform->SetListener(entry.get());
  }
  return *entry;
}

void PhysicsWorld::Impl::Unfollow(const Transform& t, ColliderSlot* c, BodySlot* b) {
  auto it = followed.find(&t);
  if (it == followed.end()) return;
  detail::Followed& f = *it->second;
  if (c != nullptr) std::erase(f.colliders, c);
  if (b != nullptr) std::erase(f.bodies, b);
  if (!f.colliders.empty() || !f.bodies.empty()) return;
  if (f.transform->Listener() == &f) f.transform->SetListener(nullptr);
  if (f.queued) std::erase(movedList, &f);
  followed.erase(it);
}

void PhysicsWorld::Impl::QueueJoint(CharacterJoint& j) {
  if (j._queued) return;
  j._queued = true;
  dirtyJoints.push_back(&j);
  workPending = true;
}

void PhysicsWorld::Impl::QueueJointsOf(const BodySlot& b) {
  if (b.rigidbody == nullptr) return;
  for (CharacterJoint* j : b.rigidbody->_joints) QueueJoint(*j);
}

// --- The sync ---------------------------------------------------------------------------------

void PhysicsWorld::Impl::Sync(bool checkWatched) {
  if (syncing) return;
  if (movedList.empty() && !workPending && (watch.empty() || !checkWatched)) return;
  syncing = true;
  if (checkWatched) CheckWatched();
  SyncColliders();
  SyncBodies();
  SyncJoints();
  workPending = false;
  syncing = false;
  FlushExits();
}

void PhysicsWorld::Impl::CheckWatched() {
  // Components that joined at Awake: a game component waking beside them may have disabled
  // them since, which no hook reports. Those that had OnEnable since leave the list.
  size_t kept = 0;
  for (size_t i = 0; i < watch.size(); ++i) {
    const Watched w = watch[i];
    Component* c = w.component.Get();
    if (c == nullptr) continue;
    auto* collider = w.collider ? static_cast<Collider*>(c) : nullptr;
    auto* body = w.collider ? nullptr : static_cast<Rigidbody*>(c);
    const bool waiting = collider != nullptr ? collider->_slot != nullptr && collider->_slot->untilEnabled
                                             : body->bodySlot != nullptr && body->bodySlot->untilEnabled;
    if (!waiting) continue;
    if (c->IsActiveAndEnabled()) {
      watch[kept++] = w;
    } else if (collider != nullptr) {
      RemoveColliderSlot(*collider->_slot);
    } else {
      RemoveBodySlot(*body->bodySlot);
    }
  }
  watch.resize(kept);
}

namespace {
// Which transforms a collider sits under: changes when it or an ancestor is put elsewhere.
uint64_t Ancestry(const Transform* t) {
  uint64_t h = 1469598103934665603ull;
  for (; t != nullptr; t = t->Parent()) h = (h ^ reinterpret_cast<uintptr_t>(t)) * 1099511628211ull;
  return h;
}
}  // namespace

void PhysicsWorld::Impl::SyncColliders() {
  // New bodies claim the colliders below them that were there before them.
  for (BodySlot* b : dirtyBodies)
    if (b->claimPending) {
      b->claimPending = false;
      ClaimColliders(*b);
    }
  // Colliders whose body came or went look for their body again.
  for (size_t i = 0; i < reattach.size(); ++i) {
    ColliderSlot& c = *reattach[i];
    c.reattach = false;
    c.chain = Ancestry(c.transform);
    Attach(c, FindOwner(c));
  }
  reattach.clear();
  // Colliders that moved; a move may be a reparent, and then their body may be another.
  for (detail::Followed* f : movedList)
    for (ColliderSlot* c : f->colliders) {
      if (c->transform->ChangeCount() == c->seenChange) continue;
      if (const uint64_t chain = Ancestry(c->transform); chain != c->chain) {
        c->chain = chain;
        Attach(*c, FindOwner(*c));
      }
      QueueChanged(*c);
    }
  // New, moved and changed colliders take their shape and pose.
  for (size_t i = 0; i < changedColliders.size(); ++i) {
    ColliderSlot& c = *changedColliders[i];
    if (c.seenChange == UINT64_MAX) {  // new: it looks for its body first
      c.chain = Ancestry(c.transform);
      Attach(c, FindOwner(c));
    }
    SyncCollider(c);
    c.changeQueued = false;
  }
  changedColliders.clear();
  PlaceQueued();
}

// Its shape and its pose: a part of its body's shape, or an object of its own.
void PhysicsWorld::Impl::SyncCollider(ColliderSlot& c) {
  const ShapeGeometry g = c.collider->Geometry();
  if (c.layer < 0) {
    c.layer = c.gameObject->Layer();
    c.layerBits = 1u << c.layer;
    c.collideBits = collide[c.layer];
  }
  const bool trigger = c.collider->IsTrigger();
  if (!c.shape || g.kind != c.shapeKind || trigger != c.builtTrigger || !NearlyEqual(ShapeDims(g), c.shapeDims)) {
    if (trigger != c.builtTrigger) EndPairsOf(c, true);
    BuildShape(c, g);
  }
  if (c.body != nullptr && !c.builtTrigger) {
    if (c.objectInWorld) {
      world.removeCollisionObject(c.object.get());
      c.objectInWorld = false;
    }
    c.object.reset();
    const btTransform local = LocalPose(*c.body, g);
    if (!NearlyEqual(local, c.localPose)) {
      c.localPose = local;
      c.body->structureDirty = true;
      QueueBody(*c.body);
    }
  } else {
    PlaceStandalone(c, g);
  }
  c.seenChange = c.transform->ChangeCount();
  c.changed = false;
}

void PhysicsWorld::Impl::SyncBodies() {
  // Rebuilt or set up where something changed; a rebuild places the body too.
  for (size_t i = 0; i < dirtyBodies.size(); ++i) {
    BodySlot& b = *dirtyBodies[i];
    b.queued = false;
    if (b.structureDirty) {
      RebuildBody(b);
    } else if (b.settingsDirty) {
      ApplySettings(b);
    }
  }
  dirtyBodies.clear();
  // Then the bodies that take part follow their objects where those moved.
  for (detail::Followed* f : movedList) {
    f->queued = false;
    for (BodySlot* b : f->bodies)
      if (b->transform->ChangeCount() != b->seenChange || b->teleport) PlaceBody(*b);
  }
  movedList.clear();
  for (CharacterMotor* m : motors)
    if (BodySlot* b = m->bodySlot; b != nullptr && b->teleport && b->placedIndex != SIZE_MAX) PlaceBody(*b);
}

void PhysicsWorld::Impl::SyncJoints() {
  for (size_t i = 0; i < dirtyJoints.size(); ++i) {
    CharacterJoint* j = dirtyJoints[i];
    j->_queued = false;
    j->Rebuild();
  }
  dirtyJoints.clear();
}

void PhysicsWorld::Impl::SyncLayers() {
  indexedEntries = IndexedEntries();  // reading the layers below moves nothing onto one
  // A collider's layer can differ from its slot's only after a move between layers or a slot
  // made since (its layer not read yet); without either, or a new matrix, nothing to look at.
  const uint64_t moves = GameObject::LayerMoves();
  if (moves == layerMovesSeen && nextSerial == serialSeen && !matrixChanged) return;
  layerMovesSeen = moves;
  serialSeen = nextSerial;
  for (auto& owned : colliders) {
    ColliderSlot& c = *owned;
    const int layer = c.gameObject->Layer();
    if (layer == c.layer && !matrixChanged) continue;
    c.layer = layer;
    c.layerBits = 1u << layer;
    c.collideBits = collide[layer];
    // Bullet looks at a pair's filter only when the pair begins: take the object out and put it
    // back so that its pairs are decided again.
    // Sleeping bodies around it wake, as what held them may be gone.
    if (c.objectInWorld) {
      world.removeCollisionObject(c.object.get());
      AddObject(c);
      WakeAround(*c.object);
    } else if (c.body != nullptr && c.body->inWorld) {
      UpdateBits(*c.body);
      world.removeRigidBody(c.body->body.get());
      AddToWorld(*c.body);
      WakeAround(*c.body->body);
    }
  }
  matrixChanged = false;
}

detail::BodySlot* PhysicsWorld::Impl::FindOwner(const ColliderSlot& c) const {
  for (const Transform* t = c.transform; t != nullptr; t = t->Parent())
    for (const auto& comp : t->gameObject().Components()) {
      if (!comp->Exists()) continue;
      if (auto* holder = ComponentCast<detail::BodyHolder>(comp.get()); holder != nullptr && holder->bodySlot)
        return holder->bodySlot;
    }
  return nullptr;
}

void PhysicsWorld::Impl::ClaimColliders(BodySlot& b) {
  // Every unit's birth claims the colliders of its whole tree: the walk keeps its list.
  std::vector<const Transform*>& open = claimOpen;
  open.assign(1, b.transform);
  while (!open.empty()) {
    const Transform* t = open.back();
    open.pop_back();
    for (const auto& component : t->gameObject().Components())
      if (component->Exists())
        if (auto* c = ComponentCast<Collider>(component.get()); c != nullptr && c->_slot != nullptr)
          QueueReattach(*c->_slot);
    for (const Transform* child : t->Children()) open.push_back(child);
  }
}

void PhysicsWorld::Impl::Attach(ColliderSlot& c, BodySlot* owner) {
  if (c.body == owner) return;
  EndPairsOf(c, true);
  if (c.body != nullptr) {
    std::erase(c.body->colliders, &c);
    c.body->structureDirty = true;
    QueueBody(*c.body);
  }
  c.body = owner;
  if (owner != nullptr) {
    owner->colliders.push_back(&c);
    owner->structureDirty = true;
    QueueBody(*owner);
  }
  // Its own object (if any) changes between static and following a body.
  if (c.objectInWorld) {
    world.removeCollisionObject(c.object.get());
    c.objectInWorld = false;
  }
  QueueChanged(c);
}

void PhysicsWorld::Impl::BuildShape(ColliderSlot& c, const ShapeGeometry& g) {
  if (c.body != nullptr && c.body->inWorld) {
    // The body's shape holds the old one until it is rebuilt.
    world.removeRigidBody(c.body->body.get());
    c.body->inWorld = false;
  }
  if (c.body != nullptr) {
    c.body->structureDirty = true;
    QueueBody(*c.body);
  }
  if (c.objectInWorld) {
    world.removeCollisionObject(c.object.get());
    c.objectInWorld = false;
  }
  constexpr float kMin = 1e-4f;
  std::unique_ptr<btCollisionShape> shape;
  switch (g.kind) {
    case ShapeGeometry::Kind::Box: {
      const Vec3 h = glm::max(g.halfExtents, Vec3(kMin));
      auto box = std::make_unique<btBoxShape>(ToBt(h));
      // The margin is inside the box; keep it small against thin boxes.
      box->setMargin(std::min(0.04f, 0.2f * std::min({h.x, h.y, h.z})));
      shape = std::move(box);
      break;
    }
    case ShapeGeometry::Kind::Sphere: shape = std::make_unique<btSphereShape>(std::max(g.radius, kMin)); break;
    case ShapeGeometry::Kind::Capsule:
      shape = std::make_unique<btCapsuleShape>(std::max(g.radius, kMin), glm::length(g.b - g.a));
      break;
  }
  shape->setUserPointer(&c);
  if (c.object) c.object->setCollisionShape(shape.get());
  c.shape = std::move(shape);
  c.shapeKind = g.kind;
  c.shapeDims = ShapeDims(g);
  c.builtTrigger = c.collider->IsTrigger();
}

void PhysicsWorld::Impl::PlaceStandalone(ColliderSlot& c, const ShapeGeometry& g) {
  const bool following = c.body != nullptr;  // a trigger of a body
  if (!c.object) {
    c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionShape(c.shape.get());
    c.object->setUserPointer(static_cast<Entry*>(&c));
  }
  c.movable = following;
  c.dynamic = false;
  c.trigger = c.builtTrigger;
  // What sleeps on a static collider wakes when it moves away, and what it moves into.
  if (c.objectInWorld && !following) WakeAround(*c.object);
  const btTransform pose = ToBt(g.center, g.rotation);
  c.object->setWorldTransform(pose);
  c.object->setInterpolationWorldTransform(pose);
  if (!c.objectInWorld) {
    int flags = following ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.builtTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.object->setCollisionFlags(flags);
    // Static objects sleep, so that Bullet leaves them alone until they move.
    c.object->forceActivationState(following ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  }
  // Into the broadphase, or moved in it, with the others of this sync (PlaceQueued).
  if (!c.placeQueued) {
    c.placeQueued = true;
    placeQueue.push_back(&c);
  }
}

// A collider's own object into the Bullet world. Static ones meet each other only as a level is
// built or changed, and then mostly not at all (PlaceQueued); the pair filter turns them down.
void PhysicsWorld::Impl::AddObject(ColliderSlot& c) {
  world.addCollisionObject(c.object.get(), static_cast<int>(c.layerBits), static_cast<int>(c.collideBits));
}

void PhysicsWorld::Impl::AddToWorld(BodySlot& b) {
  world.addRigidBody(b.body.get(), static_cast<int>(b.layerBits), static_cast<int>(b.collideBits));
}

namespace {
size_t ReverseBits(size_t value, int bits) {
  size_t r = 0;
  for (int b = 0; b < bits; ++b, value >>= 1) r = (r << 1) | (value & 1);
  return r;
}
}  // namespace

// The broadphase's part of placing colliders of their own, for those of one sync together.
//
// Bullet looks for the new pairs of each object it takes in, through its whole tree. A pair needs
// a body, or a trigger following one, on one side (PairFilter): while the world holds none and
// none comes with these, static ones go in without that search. A body or trigger that joins
// later finds its pairs as it joins.
//
// Bullet puts each object beside the nearest leaf of its tree, and a step later moves the ones
// that kept still into a second tree, one by one in the order they came. Taken in the order they
// were made (a level's tiles, row by row), each lands beside the last and both trees grow long
// chains. So they go in by runs of neighbours in the queue, the runs in bit-reversed order:
// spread over the whole at once, each run still touching memory close together.
void PhysicsWorld::Impl::PlaceQueued() {
  if (placeQueue.empty()) return;
  const bool alone = placeQueue.size() >= 16 && !AnyMovableInWorld() &&
                     std::none_of(placeQueue.begin(), placeQueue.end(), [](const ColliderSlot* c) { return c->movable; });
  broadphase.m_deferedcollide = alone;
  constexpr size_t kRun = 64;
  const size_t n = placeQueue.size();
  const size_t runs = (n + kRun - 1) / kRun;
  int bits = 0;
  while ((size_t{1} << bits) < runs) ++bits;
  for (size_t r = 0; r < (size_t{1} << bits); ++r) {
    const size_t first = ReverseBits(r, bits) * kRun;
    for (size_t at = first; at < std::min(first + kRun, n); ++at) {
      ColliderSlot& c = *placeQueue[at];
      c.placeQueued = false;
      if (!c.objectInWorld) {
        AddObject(c);
        c.objectInWorld = true;
        treeWear.Joined();
        BalanceTrees();
      } else {
        world.updateSingleAabb(c.object.get());
        // Those following a body move every step and never count.
        if (!c.movable && treeWear.Moved(c.movedSince)) BalanceTrees();
      }
      if (!c.movable) WakeAround(*c.object);
    }
  }
  broadphase.m_deferedcollide = false;
  placeQueue.clear();
}

bool PhysicsWorld::Impl::AnyMovableInWorld() const {
  for (const auto& b : bodies) {
    if (b->inWorld) return true;
    for (const ColliderSlot* c : b->colliders)
      if (c->objectInWorld) return true;
  }
  return false;
}

bool PhysicsWorld::Impl::AnyDynamicInWorld() {
  const btAlignedObjectArray<btRigidBody*>& moving = world.getNonStaticRigidBodies();
  // Among many, one is most likely dynamic: not worth the look.
  constexpr int kLook = 32;
  if (moving.size() > kLook) return true;
  for (int i = 0; i < moving.size(); ++i)
    if (!moving[i]->isStaticOrKinematicObject()) return true;
  return false;
}

// Bullet balances its broadphase trees only a little per step. What joins or moves between steps
// goes in one by one, and many of them (a level being built, moved into place) leave the trees
// lopsided, every later insertion and query slower. So they are rebuilt whenever what joined or
// moved since the last rebuild is half of what they hold: as a level grows, at every doubling,
// which costs about twice one rebuild of the whole.
void PhysicsWorld::Impl::BalanceTrees() {
  if (!treeWear.HalfChanged(broadphase.m_sets[0].m_leaves + broadphase.m_sets[1].m_leaves)) return;
  broadphase.m_sets[0].optimizeTopDown(detail::TreeWear::kBottomUpGroup);
  broadphase.m_sets[1].optimizeTopDown(detail::TreeWear::kBottomUpGroup);
  treeWear.Rebuilt();
}

void PhysicsWorld::Impl::WakeAround(const btCollisionObject& object) {
  // Only dynamic bodies wake. A level being built or torn down has none in the world, and a
  // query per collider of it would cost more than the rest of its sync.
  if (!AnyDynamicInWorld()) return;
  struct Waker : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
      auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (btRigidBody* rb = btRigidBody::upcast(o); rb != nullptr && !rb->isStaticOrKinematicObject()) rb->activate(true);
      return true;
    }
  } waker;
  btVector3 lo, hi;
  object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
  broadphase.aabbTest(lo, hi, waker);
}

void PhysicsWorld::Impl::RebuildBody(BodySlot& b) {
  if (b.inWorld) {
    world.removeRigidBody(b.body.get());
    b.inWorld = false;
  }
  pool::Vector<ColliderSlot*> solids;
  for (ColliderSlot* c : b.colliders)
    if (c->shape && !c->builtTrigger) solids.push_back(c);

  b.layerObject = solids.size() == 1 ? solids[0]->gameObject : nullptr;
  btCollisionShape* shape = nullptr;
  std::unique_ptr<btCompoundShape> compound;
  if (solids.empty()) {
    if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(0.5f);
    shape = b.placeholder.get();
    b.massFrame = btTransform::getIdentity();
  } else if (solids.size() == 1) {
    // One part: its own frame serves as the body's.
    shape = solids[0]->shape.get();
    b.massFrame = solids[0]->localPose;
  } else {
    btVector3 centre(0, 0, 0);
    float total = 0.0f;
    for (ColliderSlot* c : solids) {
      const float v = std::max(Volume(*c), 1e-9f);
      centre += c->localPose.getOrigin() * v;
      total += v;
    }
    centre /= total;
    b.massFrame = btTransform(btQuaternion::getIdentity(), centre);
    compound = std::make_unique<btCompoundShape>(true, static_cast<int>(solids.size()));
    const btTransform toMass = b.massFrame.inverse();
    for (ColliderSlot* c : solids) compound->addChildShape(toMass * c->localPose, c->shape.get());
    shape = compound.get();
  }
  b.objectFrame = b.massFrame.inverse();

  const bool kinematic = b.rigidbody != nullptr ? b.rigidbody->IsKinematic() : true;
  const float mass = kinematic ? 0.0f : std::max(b.rigidbody->Mass(), 1e-7f);
  btVector3 inertia(0, 0, 0);
  if (!kinematic) shape->calculateLocalInertia(mass, inertia);
  if (!b.body) {
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(static_cast<Entry*>(&b));
    if (b.rigidbody != nullptr && !kinematic) {
      b.body->setLinearVelocity(ToBt(b.rigidbody->_velocity));
      b.body->setAngularVelocity(ToBt(b.rigidbody->_angularVelocity));
    }
  } else {
    b.body->setCollisionShape(shape);
    b.body->setMassProps(mass, inertia);
  }
  b.compound = std::move(compound);  // the old one goes only now that the body no longer uses it
  int flags = b.body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  b.body->setCollisionFlags(flags);
  b.kinematic = kinematic;
  b.movable = true;
  b.dynamic = !kinematic;
  b.trigger = false;
  ApplySettings(b);
  b.body->updateInertiaTensor();
  b.teleport = true;
  // Without a solid collider the body touches nothing: it stays out of the Bullet world (and
  // out of its broadphase). A kinematic one is left alone until it gains one; a dynamic one
  // still falls, integrated by StepFloating.
  const bool floating = solids.empty() && !kinematic;
  if (floating != b.floating) {
    if (floating) {
      floaters.push_back(&b);
    } else {
      std::erase(floaters, &b);
    }
    b.floating = floating;
  }
  UpdateBits(b);
  if (!solids.empty()) {
    PlaceBody(b);
    AddToWorld(b);
    b.inWorld = true;
    treeWear.Joined();
    BalanceTrees();
  } else if (floating) {
    PlaceBody(b);
  }
  SetPlaced(b, b.inWorld || floating);
  if (kinematic) {
    b.body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    b.body->forceActivationState(ACTIVE_TAG);
    b.body->activate(true);
  }
  b.structureDirty = false;
  ++b.builds;
  QueueJointsOf(b);
}

void PhysicsWorld::Impl::ApplySettings(BodySlot& b) {
  b.settingsDirty = false;
  if (!b.body) return;
  const Rigidbody* rb = b.rigidbody;
  if (rb == nullptr || b.kinematic) {
    b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.body->setGravity(btVector3(0, 0, 0));
    return;
  }
  b.body->setDamping(BulletDamping(rb->Drag()), BulletDamping(rb->AngularDrag()));
  if (rb->UseGravity()) {
    b.body->setFlags(b.body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    b.body->setGravity(world.getGravity());
  } else {
    b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.body->setGravity(btVector3(0, 0, 0));
  }
  const RigidbodyConstraints k = rb->Constraints();
  using C = RigidbodyConstraints;
  auto free = [&](C flag) { return HasFlag(k, flag) ? 0.0f : 1.0f; };
  b.body->setLinearFactor(btVector3(free(C::FreezePositionX), free(C::FreezePositionY), free(C::FreezePositionZ)));
  b.body->setAngularFactor(btVector3(free(C::FreezeRotationX), free(C::FreezeRotationY), free(C::FreezeRotationZ)));
  b.body->activate(true);
}

void PhysicsWorld::Impl::PlaceBody(BodySlot& b) {
  const btTransform pose = ToBt(b.transform->Position(), b.transform->Rotation()) * b.massFrame;
  if (b.kinematic) {
    // Bullet gives a kinematic body the velocity of its move from the last step's pose
    // (the interpolation transform) to this one; a jump leaves no velocity.
    b.body->setWorldTransform(pose);
    if (b.teleport) b.body->setInterpolationWorldTransform(pose);
  } else {
    b.body->setCenterOfMassTransform(pose);
    b.body->activate(true);
  }
  b.teleport = false;
  if (b.inWorld) Rebox(*b.body);
  b.seenChange = b.transform->ChangeCount();
}

void PhysicsWorld::Impl::UpdateBits(BodySlot& b) {
  b.layerBits = 0;
  b.collideBits = 0;
  for (const ColliderSlot* c : b.colliders)
    if (!c->builtTrigger && c->shape) {
      b.layerBits |= c->layerBits;
      b.collideBits |= c->collideBits;
    }
}

// --- Taking out ---------------------------------------------------------------------------------

void PhysicsWorld::Impl::RemoveColliderSlot(ColliderSlot& c) {
  EndPairsOf(c, false);
  if (c.reattach) std::erase(reattach, &c);
  if (c.changeQueued) std::erase(changedColliders, &c);
  if (c.placeQueued) std::erase(placeQueue, &c);
  Unfollow(*c.transform, &c, nullptr);
  if (c.body != nullptr) {
    std::erase(c.body->colliders, &c);
    c.body->structureDirty = true;
    QueueBody(*c.body);
    if (c.body->inWorld) {
      // Its shape may still be part of the body's: out until the body is rebuilt.
      world.removeRigidBody(c.body->body.get());
      c.body->inWorld = false;
    }
  }
  if (c.objectInWorld) {
    WakeAround(*c.object);  // what slept on it falls
    world.removeCollisionObject(c.object.get());
  }
  c.collider->_slot = nullptr;
  const size_t i = c.index;
  std::unique_ptr<ColliderSlot> dead = std::move(colliders[i]);
  if (i + 1 != colliders.size()) {
    colliders[i] = std::move(colliders.back());
    colliders[i]->index = i;
  }
  colliders.pop_back();
  workPending = true;
}

void PhysicsWorld::Impl::RemoveBodySlot(BodySlot& b) {
  // Its colliders belong to the next body up, or become static.
  for (ColliderSlot* c : b.colliders) {
    EndPairsOf(*c, false);
    c->body = nullptr;
    QueueChanged(*c);
    if (c->objectInWorld) {  // a trigger that followed this body
      world.removeCollisionObject(c->object.get());
      c->objectInWorld = false;
    }
    QueueReattach(*c);
  }
  // Its joints let go, and are made again (to the world, or not at all) at the next sync.
  if (b.rigidbody != nullptr)
    for (CharacterJoint* j : b.rigidbody->_joints)
      if (j->Holds(b)) j->DropConstraint();
  QueueJointsOf(b);
  if (b.queued) std::erase(dirtyBodies, &b);
  SetPlaced(b, false);
  if (b.floating) std::erase(floaters, &b);
  if (b.inWorld) world.removeRigidBody(b.body.get());
  if (b.rigidbody != nullptr) {
    // A body that comes back (its object activated again) goes on as it went.
    if (b.body && !b.kinematic) {
      b.rigidbody->_velocity = FromBt(b.body->getLinearVelocity());
      b.rigidbody->_angularVelocity = FromBt(b.body->getAngularVelocity());
    }
    b.rigidbody->bodySlot = nullptr;
  }
  if (b.motor != nullptr) b.motor->bodySlot = nullptr;
  const size_t i = b.index;
  std::unique_ptr<BodySlot> dead = std::move(bodies[i]);
  if (i + 1 != bodies.size()) {
    bodies[i] = std::move(bodies.back());
    bodies[i]->index = i;
  }
  bodies.pop_back();
  workPending = true;
}

// --- Around the step ----------------------------------------------------------------------------

void PhysicsWorld::Impl::ApplyForces() {
  const float dt = static_cast<float>(Runtime::kFixedDeltaTime);
  // The bodies that had forces added; those that do not take part yet keep theirs.
  size_t kept = 0;
  for (size_t i = 0; i < forced.size(); ++i) {
    Rigidbody* rb = forced[i];
    if (rb->bodySlot == nullptr || rb->bodySlot->placedIndex == SIZE_MAX) {
      forced[kept++] = rb;
      continue;
    }
    rb->_forcesQueued = false;
    BodySlot& b = *rb->bodySlot;
    const Vec3 force = rb->_force, dv = rb->_acceleration * dt + rb->_impulse / rb->Mass() + rb->_velocityChange;
    const Vec3 torque = rb->_torque, angularImpulse = rb->_angularImpulse;
    const Vec3 dw = rb->_angularAcceleration * dt + rb->_angularVelocityChange;
    rb->_force = rb->_acceleration = rb->_impulse = rb->_velocityChange = Vec3(0.0f);
    rb->_torque = rb->_angularAcceleration = rb->_angularImpulse = rb->_angularVelocityChange = Vec3(0.0f);
    if (!(b.inWorld || b.floating) || b.kinematic) continue;
    btRigidBody& body = *b.body;
    bool any = false;
    if (force != Vec3(0.0f)) {
      body.applyCentralForce(ToBt(force));
      any = true;
    }
    if (dv != Vec3(0.0f)) {
      body.setLinearVelocity(body.getLinearVelocity() + ToBt(dv) * body.getLinearFactor());
      any = true;
    }
    if (torque != Vec3(0.0f)) {
      body.applyTorque(ToBt(torque));
      any = true;
    }
    if (angularImpulse != Vec3(0.0f) || dw != Vec3(0.0f)) {
      const btVector3 change = body.getInvInertiaTensorWorld() * ToBt(angularImpulse) + ToBt(dw);
      body.setAngularVelocity(body.getAngularVelocity() + change * body.getAngularFactor());
      any = true;
    }
    if (any) body.activate(true);
  }
  forced.resize(kept);
}

void PhysicsWorld::Impl::StepFloating(float dt) {
  // As Bullet moves a body that touches nothing.
  for (BodySlot* b : floaters) {
    btRigidBody& body = *b->body;
    if (!(body.getFlags() & BT_DISABLE_WORLD_GRAVITY)) body.setGravity(world.getGravity());
    body.applyGravity();
    body.integrateVelocities(dt);
    body.applyDamping(dt);
    btTransform next;
    body.predictIntegratedTransform(dt, next);
    body.proceedToTransform(next);
    body.clearForces();
  }
}

void PhysicsWorld::Impl::WriteBack() {
  std::vector<BodySlot*>& moving = this->moving;
  moving.clear();
  int deepest = 0;
  for (BodySlot* placedBody : placed) {
    BodySlot& b = *placedBody;
    if (!(b.inWorld || b.floating) || b.kinematic || !b.body->isActive()) continue;
    b.depth = 0;
    for (const Transform* t = b.transform->Parent(); t != nullptr; t = t->Parent()) ++b.depth;
    deepest = std::max(deepest, b.depth);
    moving.push_back(&b);
  }
  // Parents first, so that a parent's write does not drag a child body away from its own pose;
  // the order is kept within a depth.
  if (deepest > 0) {
    ordered.clear();
    for (int d = 0; d <= deepest; ++d)
      for (BodySlot* b : moving)
        if (b->depth == d) ordered.push_back(b);
    moving.swap(ordered);
  }
  for (BodySlot* b : moving) {
    const btTransform pose = b->body->getWorldTransform() * b->objectFrame;
    Transform& t = MutableTransform(*b);
    // The body and its parts on its own transform are brought up to date here: the sync need
    // not look at that transform for this move when nothing else sits on it (what sits below
    // it, it still does). Every collider on a body's transform is the body's.
    size_t solidsHere = 0;
    for (const ColliderSlot* c : b->colliders) solidsHere += c->transform == b->transform && !c->builtTrigger;
    const detail::Followed* f = b->followed;
    const Vec3 position = FromBt(pose.getOrigin());
    const Quat rotation = FromBt(pose.getRotation());
    if (!b->teleport && f != nullptr && f->bodies.size() == 1 && f->colliders.size() == solidsHere)
      t.SetPositionAndRotationAsListener(position, rotation);
    else
      t.SetPositionAndRotation(position, rotation);
    b->seenChange = t.ChangeCount();
    for (ColliderSlot* c : b->colliders)
      if (!c->builtTrigger) c->seenChange = c->transform->ChangeCount();
  }
}

}  // namespace engine
