/*
 * Owns the objects of a scene and carries them from creation through waking, starting and
 * per-frame hooks to destruction. While a template is being built, its components sleep; when the
 * outermost build ends, they are woken and then enabled. Enabling leads to Register, which fills
 * the start queue and the hook lists; the lists skip a component until RunStarts has started it.
 * Destruction runs the hooks first, then marks objects and components dead and parks their memory
 * until FreeDestroyed. Queues and hook lists hold handles, so entries of the dead are dropped on a
 * later pass instead of being searched for.
 */
#include "engine/core/scene.h"

#include <algorithm>
#include <cassert>

#include "engine/core/runtime.h"

namespace engine {

Scene::Scene() = default;

// Picks the buffer before the depth rises, and adds one when all are in use. Growing the deque at
// its end leaves references to the outer buffers valid. If RefreshActive holds buffers 0 and 1, a
// destruction started by one of its hooks gets buffer 2.
Scene::Borrowed::Borrowed(Scene& s)
    : scene(s), list(s._walkDepth == s._walkBuffers.size() ? s._walkBuffers.emplace_back() : s._walkBuffers[s._walkDepth]) {
  ++scene._walkDepth;
  list.clear();
}
Scene::Borrowed::~Borrowed() {
  // Empties the list but keeps its capacity for the next borrower at this depth.
  list.clear();
  --scene._walkDepth;
}

Scene::~Scene() {
  // Destruction hooks run and memory is freed here, while the scene's members still exist.
  Clear(true);
  FreeDestroyed();
}

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
  auto owned = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& go = *owned;
  // The object knows its slot, so DestroyObjectNow can remove it without a search.
  go._storageIndex = _objects.size();
  go._inBuild = _buildDepth > 0;
  _objects.push_back(std::move(owned));
  if (parent != nullptr) {
    // Linked directly, not through SetParent, which would work out a new local pose to keep the
    // world one.
    go._transform._parent = parent;
    parent->_children.push_back(&go._transform);
    go._activeInHierarchy = parent->gameObject().ActiveInHierarchy();
  } else {
    _roots.push_back(&go);
  }
  // Notes every object made during a build, children and nested copies included; InstantiateImpl
  // sorts out the top-most ones.
  if (go._inBuild) _buildRoots.push_back(&go);
  return go;
}

GameObject& Scene::Instantiate(const Prefab& prefab, Vec3 position, Quat rotation, Transform* parent) {
  Pose pose{position, rotation};
  return InstantiateImpl(prefab, parent, &pose);
}

GameObject& Scene::Instantiate(const Prefab& prefab, Transform* parent) {
  // Keeps the pose the template gives its root, relative to the parent.
  return InstantiateImpl(prefab, parent, nullptr);
}

// Builds may nest. If Build instantiates a part, the depth goes from 1 to 2, and the inner call
// returns with the depth back at 1, its objects still asleep. The outer call brings it to 0 and
// wakes everything together.
GameObject& Scene::InstantiateImpl(const Prefab& prefab, Transform* parent, const Pose* pose) {
  assert(prefab && "Instantiate: the template is empty (was it registered?)");
  ++_buildDepth;
  GameObject& root = CreateObject(TakeName(prefab.Name()), parent);
  prefab.Build(root);
  // Set after Build, so the requested pose wins over one the template gives its root.
  if (pose != nullptr) root.transform().SetPositionAndRotation(pose->position, pose->rotation);
  if (--_buildDepth > 0) return root;

  // The copy is complete and posed: wake it, parents before children, then enable it.
  Borrowed borrowed(*this);
  std::vector<GameObject*>& built = borrowed.list;
  for (GameObject* g : _buildRoots) {
    // A part destroyed during the build can still be looked at here, because its memory waits in
    // the graveyard.
    if (!g->Exists()) continue;
    const Transform* p = g->_transform.Parent();
    // With A and its child B both noted, B is skipped and the walk from A yields A, B. This relies
    // on the _inBuild flags, so they are lowered only after this loop.
    if (p != nullptr && p->gameObject()._inBuild) continue;  // reached from its top-most built ancestor
    Walk(*g, built);
  }
  // Emptied before any hook runs: an Awake may instantiate another template, which fills this list
  // again.
  _buildRoots.clear();
  // Lowered on all objects before the first Awake; a component added by a hook then wakes at once
  // in OnComponentAdded.
  for (GameObject* g : built) g->_inBuild = false;
  WakeAll(built);
  for (GameObject* g : built) {
    if (!g->Exists() || !g->ActiveInHierarchy()) continue;
    // Walked by index with the size read anew each time, since a hook may add components and make
    // the vector move its contents.
    for (size_t i = 0; i < g->_components.size(); ++i) {
      Component* c = g->_components[i].get();
      // Checked again for each component: an earlier hook may have destroyed or disabled it, or
      // deactivated its object.
      if (c->Exists() && c->_awoken && c->_enabled && g->ActiveInHierarchy()) {
        c->EnableNow();
        Register(*c);
      }
    }
  }
  return root;
}

// Keeps at most 64 strings. Names that fit a string's built-in room have no allocation worth
// saving, and those with a capacity above 64 are let go.
void Scene::KeepName(std::string&& name) {
  constexpr size_t kKept = 64, kLongest = 64;
  if (name.capacity() <= std::string().capacity() || name.capacity() > kLongest) return;
  if (_spareNames.size() == kKept) return;
  if (_spareNames.capacity() == 0) _spareNames.reserve(kKept);
  _spareNames.push_back(std::move(name));
}

// Searches from the newest spare back and takes the first with enough room. For a 30-character
// name, a spare with capacity 24 is passed over and one with 40 is taken, so the assign needs no
// allocation.
std::string Scene::TakeName(std::string_view name) {
  for (size_t i = _spareNames.size(); i-- > 0;)
    if (_spareNames[i].capacity() >= name.size()) {
      std::string taken = std::move(_spareNames[i]);
      // The last spare fills the gap; the test avoids moving a string onto itself.
      if (i + 1 != _spareNames.size()) _spareNames[i] = std::move(_spareNames.back());
      _spareNames.pop_back();
      taken.assign(name);
      return taken;
    }
  return std::string(name);
}

// Appends without clearing, so several roots can be gathered into one list. A parent precedes its
// descendants, which the waking order depends on.
void Scene::Walk(GameObject& top, std::vector<GameObject*>& out) {
  out.push_back(&top);
  for (Transform* child : top._transform._children) Walk(child->gameObject(), out);
}

void Scene::WakeAll(const std::vector<GameObject*>& objects) {
  // The first pass wakes components whose WakePass is 0, the second the rest. For objects A and B,
  // each with one of both kinds, the order is A's first kind, B's first kind, A's second, B's
  // second.
  for (int pass = 0; pass < 2; ++pass)
    for (GameObject* g : objects) {
      if (!g->Exists() || !g->ActiveInHierarchy()) continue;
      for (size_t i = 0; i < g->_components.size(); ++i) {
        Component* c = g->_components[i].get();
        if (c->Exists() && !c->_awoken && (c->WakePass() == 0) == (pass == 0)) Awaken(*c);
      }
    }
}

void Scene::Awaken(Component& c) {
  // Set before Awake runs: if Awake switches its object off and on again, the nested WakeAll finds
  // the flag and does not wake the component twice.
  c._awoken = true;
  c.RefreshLive();
  c.Awake();
}

// Puts an enabled component on the start queue and the lists of the per-frame hooks it has.
void Scene::Register(Component& c) {
  // The component may have been destroyed by the enabling just before this call.
  if (!c.Exists()) return;
  // A component enters the queue and the hook lists together. Switching it off and on before its
  // Start finds it still queued, and after its Start finds it still listed, so neither adds a
  // second entry.
  if (!c._started && !c._startQueued) {
    c._startQueued = true;
    _startQueue.emplace_back(&c);
    if (c._hooks & Component::kHookFixed) _fixedList.emplace_back(&c);
    if (c._hooks & Component::kHookUpdate) _updateList.emplace_back(&c);
    if (c._hooks & Component::kHookLate) _lateList.emplace_back(&c);
  }
}

void Scene::OnComponentAdded(Component& c) {
  GameObject& g = c.gameObject();
  if (_buildDepth > 0 || g._inBuild) return;  // wakes with its copy
  if (!g.ActiveInHierarchy()) return;          // wakes when first activated
  Awaken(c);
  // Awake may have destroyed or disabled the component, or deactivated its object.
  if (c.Exists() && c._enabled && g.ActiveInHierarchy()) {
    c.EnableNow();
    Register(c);
  }
}

void Scene::OnComponentEnabledChanged(Component& c) {
  // Before waking, only the flag matters; it is read when the component wakes.
  if (!c._awoken) return;
  // Enabling on an inactive object does nothing yet: RefreshActive enables the component once the
  // object becomes active.
  if (c._enabled && c.gameObject().ActiveInHierarchy()) {
    c.EnableNow();
    Register(c);
  } else if (!c._enabled) {
    c.DisableNow();
  }
}

void Scene::OnActiveSelfChanged(GameObject& object) { RefreshActive(object); }

// Settles the flags of the whole subtree before it disables, wakes or enables anything, so those
// hooks see the final state. An object is active only if its own flag and all its ancestors' are
// on: switching on the top leaves a child with _activeSelf false off, along with everything below
// it.
void Scene::RefreshActive(GameObject& top) {
  Borrowed upBuffer(*this), downBuffer(*this);
  std::vector<GameObject*>& up = upBuffer.list;
  std::vector<GameObject*>& down = downBuffer.list;
  const Transform* parent = top._transform.Parent();
  const bool parentActive = parent == nullptr || parent->gameObject().ActiveInHierarchy();
  // Depth-first update of the cached flags, collecting what changed.
  auto update = [&](auto&& self, GameObject& g, bool parentOn) -> void {
    const bool now = parentOn && g._activeSelf;
    if (now != g._activeInHierarchy) {
      g._activeInHierarchy = now;
      for (auto& c : g._components) c->RefreshLive();
      (now ? up : down).push_back(&g);
    }
    for (Transform* child : g._transform._children) self(self, child->gameObject(), now);
  };
  update(update, top, parentActive);

  for (GameObject* g : down) {
    for (size_t i = 0; i < g->_components.size(); ++i) g->_components[i]->DisableNow();
  }
  for (GameObject* g : down) {
    for (size_t i = 0; i < g->_components.size(); ++i) g->_components[i]->StopAllCoroutines();
  }
  // Objects still being built have their flags updated but are woken by InstantiateImpl.
  std::erase_if(up, [](GameObject* g) { return g->_inBuild; });
  WakeAll(up);
  for (GameObject* g : up) {
    for (size_t i = 0; i < g->_components.size(); ++i) {
      Component* c = g->_components[i].get();
      if (c->Exists() && c->_awoken && c->_enabled && g->ActiveInHierarchy()) {
        c->EnableNow();
        Register(*c);
      }
    }
  }
}

// Changes only the links and the active state; pose, change count and listener counts are the work
// of Transform::SetParent. The object must be in the list its current parent link points to,
// because the search result is erased unchecked. It becomes the last of its new siblings.
void Scene::Reparent(GameObject& object, Transform* parent) {
  Transform& t = object._transform;
  if (t._parent != nullptr) {
    auto& siblings = t._parent->_children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), &t));
  } else {
    _roots.erase(std::find(_roots.begin(), _roots.end(), &object));
  }
  t._parent = parent;
  if (parent != nullptr) {
    parent->_children.push_back(&t);
  } else {
    _roots.push_back(&object);
  }
  RefreshActive(object);
}

// Gives the number of roots when the object is not one.
size_t Scene::RootIndex(const GameObject& object) const {
  return static_cast<size_t>(std::find(_roots.begin(), _roots.end(), &object) - _roots.begin());
}

void Scene::Destroy(Object& target, double delaySeconds) {
  if (!target.Exists()) return;
  const double now = Runtime::Exists() ? Runtime::Current().GameTime() : 0.0;
  // A delay of zero or less is due at the next destruction step whatever the clock says. A delay
  // of 0.5 at game time 10 is due at 10.5.
  _scheduled.push_back({Handle<Object>(&target), now + std::max(0.0, delaySeconds), delaySeconds <= 0.0});
}

void Scene::DestroyImmediate(Object& target) {
  if (auto* g = dynamic_cast<GameObject*>(&target)) {
    DestroyObjectNow(*g);
  } else if (auto* c = dynamic_cast<Component*>(&target)) {
    DestroyComponentNow(*c);
  }
}

void Scene::DontDestroyOnLoad(GameObject& object) {
  // Clear tests the mark on roots only, so the object has to become one.
  if (object._transform.Parent() != nullptr) object._transform.SetParent(nullptr);
  object._persistent = true;
}

void Scene::DestroyObjectNow(GameObject& object) {
  // Ends the recursion when a hook destroys an object already on its way out.
  if (!object.Exists() || object._destroying) return;
  // A destruction hook may destroy other objects at once: each depth has a buffer of its own.
  Borrowed borrowed(*this);
  std::vector<GameObject*>& all = borrowed.list;
  Walk(object, all);
  for (GameObject* g : all) g->_destroying = true;
  // Each phase covers the whole subtree before the next begins: disable, stop coroutines,
  // OnDestroy. An OnDestroy therefore finds the other objects disabled but still present.
  for (GameObject* g : all)
    for (size_t i = 0; i < g->_components.size(); ++i) g->_components[i]->DisableNow();
  for (GameObject* g : all)
    for (size_t i = 0; i < g->_components.size(); ++i) g->_components[i]->StopAllCoroutines();
  for (GameObject* g : all)
    for (size_t i = 0; i < g->_components.size(); ++i) {
      Component* c = g->_components[i].get();
      // Only components that have woken get OnDestroy, and one destroyed by an earlier hook is not
      // called again.
      if (c->Exists() && c->_awoken && !c->_destroying) {
        c->_destroying = true;
        c->OnDestroy();
      }
    }

  // Out of the hierarchy, then out of the scene.
  Transform& t = object._transform;
  if (t._parent != nullptr) {
    auto& siblings = t._parent->_children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), &t));
    // Its listeners no longer hang below the parent: moves there need not look down for them.
    if (t._listenersBelow > 0) t._parent->CountListeners(-t._listenersBelow);
    t._parent = nullptr;
  } else {
    auto it = std::find(_roots.begin(), _roots.end(), &object);
    if (it != _roots.end()) _roots.erase(it);
  }
  for (GameObject* g : all) {
    for (auto& c : g->_components) {
      c->MarkDestroyed();
      c->RefreshLive();
    }
    ++g->_componentsVersion;
    g->MarkDestroyed();
    g->_activeInHierarchy = false;
    // Read inside the loop, since a previous removal may have moved this object. Removing slot 2
    // of 5 moves the object from slot 4 into it, updates its index to 2 and leaves 4 slots.
    const size_t index = g->_storageIndex;
    std::unique_ptr<GameObject> owned = std::move(_objects[index]);
    if (index + 1 != _objects.size()) {
      _objects[index] = std::move(_objects.back());
      _objects[index]->_storageIndex = index;
    }
    _objects.pop_back();
    _graveyard.push_back(std::move(owned));
  }
}

void Scene::DestroyComponentNow(Component& component) {
  if (!component.Exists() || component._destroying) return;
  // Raised before the hooks, so an OnDestroy that destroys its own component returns at the check
  // above.
  component._destroying = true;
  component.DisableNow();
  component.StopAllCoroutines();
  if (component._awoken) component.OnDestroy();
  component.MarkDestroyed();
  component.RefreshLive();
  ++component.gameObject()._componentsVersion;
  // Callers may be walking the object's components by index (waking, enabling, messages): the
  // dead entry stays in place, skipped by every walk, and goes at the end of the frame.
  _withDeadComponents.emplace_back(&component.gameObject());
}

void Scene::Clear(bool includePersistent) {
  // A copy, because each destruction edits _roots. Hooks may destroy other roots too, hence the
  // Exists test.
  std::vector<GameObject*> roots = _roots;
  for (GameObject* g : roots)
    if (g->Exists() && (includePersistent || !g->_persistent)) DestroyObjectNow(*g);
  _scheduled.clear();
}

GameObject* Scene::Find(std::string_view name) const {
  std::vector<GameObject*> all;
  for (GameObject* r : _roots) Walk(*r, all);
  for (GameObject* g : all)
    if (g->ActiveInHierarchy() && g->Name() == name) return g;
  return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
  auto all = FindGameObjectsWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> all, out;
  for (GameObject* r : _roots) Walk(*r, all);
  for (GameObject* g : all)
    if (g->ActiveInHierarchy() && g->CompareTag(tag)) out.push_back(g);
  return out;
}

void Scene::RunStarts() {
  // A Start may queue more (it runs this frame too); those waiting for their object to become
  // active stay queued, compacted in place.
  size_t kept = 0;
  // The size is read on each turn to reach components queued by a Start. With A inactive, B ready
  // and C gone, B starts and only A remains, at index 0.
  for (size_t i = 0; i < _startQueue.size(); ++i) {
    Component* c = _startQueue[i].Get();
    if (c == nullptr || c->_started) continue;
    if (!c->IsActiveAndEnabled()) {
      _startQueue[kept++] = _startQueue[i];
      continue;
    }
    c->_startQueued = false;
    c->RunStart();
  }
  _startQueue.erase(_startQueue.begin() + static_cast<std::ptrdiff_t>(kept), _startQueue.end());
}

void Scene::RunHookList(HookList& list, unsigned hookBit, void (*call)(Component&)) {
  // Entries of the gone (or of components without the hook) are dropped after the pass, when
  // the pass met one; one that goes during the pass is met, and dropped, on the next.
  bool anyGone = false;
  // Fixed before the pass: components registered by a hook wait for the next one. Indexing stays
  // valid if the list grows.
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i].Get();
    if (c == nullptr || !(c->_hooks & hookBit)) {
      anyGone = true;
      continue;
    }
    // Skipped but kept in the list, so a component enabled again needs no new entry.
    if (!c->_started || !c->_live) continue;
    call(*c);
  }
  if (!anyGone) return;
  std::erase_if(list, [hookBit](const Handle<Component>& h) {
    const Component* c = h.Get();
    return c == nullptr || !(c->_hooks & hookBit);
  });
}

void Scene::RunFixedUpdates() {
  RunHookList(_fixedList, Component::kHookFixed, [](Component& c) { c.FixedUpdate(); });
}
void Scene::RunUpdates() {
  RunHookList(_updateList, Component::kHookUpdate, [](Component& c) { c.Update(); });
}
void Scene::RunLateUpdates() {
  RunHookList(_lateList, Component::kHookLate, [](Component& c) { c.LateUpdate(); });
}

void Scene::RunScheduledDestruction(double gameTime) {
  // Destruction may schedule more destruction for this frame; loop until nothing is due.
  for (bool any = true; any;) {
    any = false;
    // Due targets are taken out first, because destruction hooks may append to _scheduled.
    std::vector<Handle<Object>>& due = _due;
    due.clear();
    size_t kept = 0;
    for (size_t i = 0; i < _scheduled.size(); ++i) {
      const Scheduled& s = _scheduled[i];
      if (s.endOfFrame || s.due <= gameTime + 1e-6) {  // float delays must not slip a frame
        due.push_back(s.target);
      } else {
        _scheduled[kept++] = s;
      }
    }
    _scheduled.erase(_scheduled.begin() + static_cast<std::ptrdiff_t>(kept), _scheduled.end());
    for (auto& h : due)
      if (Object* o = h.Get()) {
        DestroyImmediate(*o);
        any = true;
      }
  }
}

// Removes entries from component lists, so it must not run while a walk over components is in
// progress.
void Scene::FreeDestroyed() {
  for (const Handle<GameObject>& h : _withDeadComponents) {
    GameObject* g = h.Get();
    if (g == nullptr) continue;  // gone whole: its components go with it
    auto& list = g->_components;
    for (auto& c : list)
      if (!c->Exists()) _graveyard.push_back(std::move(c));
    // Closes the gaps left by the moves and keeps the order of the living components.
    std::erase(list, nullptr);
  }
  _withDeadComponents.clear();
  // Freeing may destroy more (component destructors); keep going until the graveyard stays empty.
  // Both lists keep their room from frame to frame.
  while (!_graveyard.empty()) {
    // Destructors then add to the other, empty list while this one is being cleared.
    _freeing.swap(_graveyard);
    _freeing.clear();
  }
}

}  // namespace engine
