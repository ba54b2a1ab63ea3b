// Contact pairs after each step, and the enter / exit calls to ContactReceiver components.

#include <algorithm>
#include <cassert>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/contact_receiver.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"

namespace engine {

using detail::BodySlot;
using detail::ColliderSlot;
using detail::Entry;
using detail::FromBt;
using detail::PairState;

namespace {

// A solid pair begins within this distance; a resting contact hovers about zero.
constexpr float kTouchSlack = 0.005f;

uint64_t PairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}

// Whether a touch between the two is reported: not parts of one body, and a trigger or a dynamic
// body on one side.
bool Reported(const ColliderSlot* c0, const ColliderSlot* c1) {
  if (c0 == nullptr || c1 == nullptr || c0 == c1) return false;
  if (c0->body != nullptr && c0->body == c1->body) return false;
  const bool trigger = c0->builtTrigger || c1->builtTrigger;
  const bool dynamicSide = (c0->body != nullptr && c0->body->dynamic) || (c1->body != nullptr && c1->body->dynamic);
  return trigger || dynamicSide;
}

// Whether every point of an object's manifolds is on the same collider (not a compound).
bool Single(const btCollisionObject* o) {
  const auto* e = static_cast<const Entry*>(o->getUserPointer());
  return e == nullptr || e->type == Entry::Type::Collider || !o->getCollisionShape()->isCompound();
}

Handle<GameObject> BodyObject(const ColliderSlot* c) {
  return c->body != nullptr ? Handle<GameObject>(&c->body->component->gameObject()) : Handle<GameObject>();
}

// Calls `fn` on every enabled receiver of `object` and, when it is another one, of `bodyObject`.
// The receivers are collected first: a call may add or remove components. A few fit on the
// stack (calls may nest, through another side's contacts); more than that go to the heap.
template <class Fn>
void CallSide(GameObject* object, GameObject* bodyObject, Fn&& fn) {
  using Receiver = std::pair<Handle<Component>, ContactReceiver*>;
  constexpr size_t kInline = 8;
  Receiver inlined[kInline];
  std::vector<Receiver> more;
  size_t count = 0;
  auto collect = [&](GameObject* g) {
    if (g == nullptr || !g->Exists()) return;
    for (const auto& c : g->Components())
      if (c->IsActiveAndEnabled())
        if (auto* r = dynamic_cast<ContactReceiver*>(c.get())) {
          if (count < kInline) {
            inlined[count++] = {Handle<Component>(c.get()), r};
          } else {
            more.emplace_back(Handle<Component>(c.get()), r);
          }
        }
  };
  collect(object);
  if (bodyObject != object) collect(bodyObject);
  auto call = [&](Receiver& entry) {
    if (Component* c = entry.first.Get(); c != nullptr && c->IsActiveAndEnabled()) fn(*entry.second);
  };
  for (size_t i = 0; i < count; ++i) call(inlined[i]);
  for (Receiver& entry : more) call(entry);
}

}  // namespace

detail::ColliderSlot* PhysicsWorld::Impl::SlotOf(const btCollisionObject* o, int childIndex) const {
  const auto* e = static_cast<const Entry*>(o->getUserPointer());
  if (e == nullptr) return nullptr;
  if (e->type == Entry::Type::Collider) return static_cast<ColliderSlot*>(const_cast<Entry*>(e));
  const auto* b = static_cast<const BodySlot*>(e);
  const btCollisionShape* s = b->body->getCollisionShape();
  if (s->isCompound()) {
    const auto* compound = static_cast<const btCompoundShape*>(s);
    if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return nullptr;
    return static_cast<ColliderSlot*>(compound->getChildShape(childIndex)->getUserPointer());
  }
  return static_cast<ColliderSlot*>(s->getUserPointer());
}

void PhysicsWorld::Impl::ManifoldTouches(const btPersistentManifold* m) {
  if (!touchingAt.emplace(m, touching.size()).second) return;
  Touching t;
  t.manifold = m;
  t.single = Single(m->getBody0()) && Single(m->getBody1());
  if (t.single) {
    t.c0 = SlotOf(m->getBody0(), 0);
    t.c1 = SlotOf(m->getBody1(), 0);
    if (Reported(t.c0, t.c1)) t.key = PairKey(t.c0->serial, t.c1->serial);
  }
  touching.push_back(t);
}

void PhysicsWorld::Impl::ManifoldParts(const btPersistentManifold* m) {
  auto it = touchingAt.find(m);
  if (it == touchingAt.end()) return;
  const size_t i = it->second;
  touchingAt.erase(it);
  if (i + 1 != touching.size()) {
    touching[i] = touching.back();
    touchingAt[touching[i].manifold] = i;
  }
  touching.pop_back();
}

void PhysicsWorld::Impl::ErasePair(uint64_t key) {
  auto it = pairs.find(key);
  if (it == pairs.end()) return;
  std::erase(it->second.a->pairs, key);
  std::erase(it->second.b->pairs, key);
  pairs.erase(it);
}

void PhysicsWorld::Impl::EndPairsOf(ColliderSlot& c, bool toOwnSide) {
  // The collider keeps a list's room for its next pairs (ending makes no calls, so no nesting).
  pool::Vector<uint64_t>& keys = endingKeys;
  keys.clear();
  keys.swap(c.pairs);
  for (uint64_t key : keys) {
    auto it = pairs.find(key);
    if (it == pairs.end()) continue;
    PairState& p = it->second;
    if (p.trigger && p.entered) {
      detail::ExitCall call{p.a->collider, p.b->collider, BodyObject(p.a), BodyObject(p.b), true, true, key};
      if (!toOwnSide) (p.a == &c ? call.toA : call.toB) = false;
      pendingExits.push_back(call);
    }
    ColliderSlot* other = p.a == &c ? p.b : p.a;
    std::erase(other->pairs, key);
    pairs.erase(it);
  }
}

void PhysicsWorld::Impl::FlushExits() {
  while (!pendingExits.empty()) {
    const std::vector<detail::ExitCall> calls = std::move(pendingExits);
    pendingExits.clear();
    for (const detail::ExitCall& call : calls) {
      if (call.toA && call.a->Exists())
        CallSide(&call.a->gameObject(), call.aBody.Get(), [&](ContactReceiver& r) { r.OnTriggerExit(*call.b); });
      if (call.toB && call.b->Exists())
        CallSide(&call.b->gameObject(), call.bBody.Get(), [&](ContactReceiver& r) { r.OnTriggerExit(*call.a); });
    }
  }
}

void PhysicsWorld::Impl::UpdateContacts(int64_t step) {
  GatherPairs(step);
  EndUnseenPairs(step);
  CallEnters();
}

// Every touching pair of colliders in Bullet's contact manifolds, new pairs with their contact
// points as they began.
void PhysicsWorld::Impl::GatherPairs(int64_t step) {
  freshPoints.clear();
  // One point of a manifold between c0 and c1. `known` carries the pair between the points of
  // one manifold when all of them are between the same two colliders.
  struct Known {
    PairState* pair = nullptr;
    uint64_t key = 0;
  };
  auto take = [&](ColliderSlot* c0, ColliderSlot* c1, const btManifoldPoint& pt, Known& known) {
    PairState* p = known.pair;
    uint64_t key = known.key;
    if (p == nullptr) {
      if (!Reported(c0, c1)) return;
      const bool trigger = c0->builtTrigger || c1->builtTrigger;
      key = PairKey(c0->serial, c1->serial);
      auto it = pairs.find(key);
      if (it == pairs.end()) {
        if (pt.getDistance() > (trigger ? 0.0f : kTouchSlack)) return;
        PairState fresh;
        fresh.a = c0->serial < c1->serial ? c0 : c1;
        fresh.b = fresh.a == c0 ? c1 : c0;
        fresh.trigger = trigger;
        it = pairs.emplace(key, std::move(fresh)).first;
        c0->pairs.push_back(key);
        c1->pairs.push_back(key);
      }
      p = &it->second;
    }
    p->seenStep = step;
    if (p->fresh && !p->trigger) {
      // Bullet's normal points from body 1 toward body 0; ours toward the pair's `a`.
      Vec3 normal = FromBt(pt.m_normalWorldOnB);
      if (c0 != p->a) normal = -normal;
      freshPoints.push_back({key, static_cast<uint32_t>(freshPoints.size()),
                             {(FromBt(pt.getPositionWorldOnA()) + FromBt(pt.getPositionWorldOnB())) * 0.5f, normal,
                              pt.getDistance()}});
      p->impulseOnA += normal * pt.getAppliedImpulse();
    }
    known = {p, key};
  };
#ifndef NDEBUG
  int holding = 0;
  for (int i = 0; i < dispatcher.getNumManifolds(); ++i) holding += dispatcher.getManifoldByIndexInternal(i)->getNumContacts() > 0;
  assert(static_cast<size_t>(holding) == touching.size() && "a manifold gained or lost points unseen");
  for (const Touching& t : touching) {
    const btPersistentManifold* m = t.manifold;
    assert(t.single == (Single(m->getBody0()) && Single(m->getBody1())));
    assert(!t.single || (t.c0 == SlotOf(m->getBody0(), 0) && t.c1 == SlotOf(m->getBody1(), 0)));
    assert(!t.single || (t.key != 0) == Reported(t.c0, t.c1));
  }
#endif
  for (const Touching& t : touching) {
    const btPersistentManifold* m = t.manifold;
    if (t.single) {
      if (t.key == 0) continue;
      // A pair that began before this step only needs to know it still touches.
      if (auto it = pairs.find(t.key); it != pairs.end() && !it->second.fresh) {
        it->second.seenStep = step;
        continue;
      }
      Known known;
      for (int j = 0; j < m->getNumContacts(); ++j) take(t.c0, t.c1, m->getContactPoint(j), known);
      continue;
    }
    const int count = m->getNumContacts();
    for (int j = 0; j < count; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      Known known;
      take(SlotOf(m->getBody0(), pt.m_index0), SlotOf(m->getBody1(), pt.m_index1), pt, known);
    }
  }
}

// Pairs not seen in this step have ended: their trigger exits are made. Pairs begun in this
// step are listed for their enter calls.
void PhysicsWorld::Impl::EndUnseenPairs(int64_t step) {
  begun.clear();
  for (auto it = pairs.begin(); it != pairs.end();) {
    PairState& p = it->second;
    if (p.seenStep != step) {
      const uint64_t key = it->first;
      if (p.trigger && p.entered)
        pendingExits.push_back({p.a->collider, p.b->collider, BodyObject(p.a), BodyObject(p.b), true, true, key});
      std::erase(p.a->pairs, key);
      std::erase(p.b->pairs, key);
      it = pairs.erase(it);
      continue;
    }
    if (p.fresh) begun.push_back(it->first);
    ++it;
  }
  // The same order in every run, whatever the hash table's.
  std::sort(pendingExits.begin(), pendingExits.end(), [](const auto& x, const auto& y) { return x.order < y.order; });
  std::sort(begun.begin(), begun.end());
  std::sort(freshPoints.begin(), freshPoints.end(), [](const detail::FreshPoint& x, const detail::FreshPoint& y) {
    return x.key != y.key ? x.key < y.key : x.order < y.order;
  });
  FlushExits();
}

void PhysicsWorld::Impl::CallEnters() {
  // A call may end pairs (each key is looked up again) but begins none: only a step does.
  for (size_t i = 0; i < begun.size(); ++i) {
    const uint64_t key = begun[i];
    auto it = pairs.find(key);
    if (it == pairs.end()) continue;  // ended by an earlier call
    PairState& p = it->second;
    p.fresh = false;
    p.entered = true;
    Collider* a = p.a->collider;
    Collider* b = p.b->collider;
    const Handle<GameObject> aBody = BodyObject(p.a), bBody = BodyObject(p.b);
    if (p.trigger) {
      CallSide(&a->gameObject(), aBody.Get(), [&](ContactReceiver& r) { r.OnTriggerEnter(*b); });
      if (b->Exists() && pairs.count(key) != 0)
        CallSide(&b->gameObject(), bBody.Get(), [&](ContactReceiver& r) { r.OnTriggerEnter(*a); });
      continue;
    }
    Collision& toA = enterToA;
    toA.collider = b;
    toA.rigidbody = p.b->body != nullptr ? p.b->body->rigidbody : nullptr;
    toA.contacts.clear();
    auto point = std::lower_bound(freshPoints.begin(), freshPoints.end(), key,
                                  [](const detail::FreshPoint& f, uint64_t k) { return f.key < k; });
    for (; point != freshPoints.end() && point->key == key; ++point) toA.contacts.push_back(point->point);
    toA.impulse = p.impulseOnA;
    Collision& toB = enterToB;
    toB.collider = a;
    toB.rigidbody = p.a->body != nullptr ? p.a->body->rigidbody : nullptr;
    toB.contacts.assign(toA.contacts.begin(), toA.contacts.end());
    for (ContactPoint& cp : toB.contacts) cp.normal = -cp.normal;
    toB.impulse = -toA.impulse;
    CallSide(&a->gameObject(), aBody.Get(), [&](ContactReceiver& r) { r.OnCollisionEnter(toA); });
    if (b->Exists() && pairs.count(key) != 0)
      CallSide(&b->gameObject(), bBody.Get(), [&](ContactReceiver& r) { r.OnCollisionEnter(toB); });
  }
}

}  // namespace engine
