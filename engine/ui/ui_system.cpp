/*
 * Flattens the registered canvases into one list of elements in draw order, which the draw list
 * reads from the front and hit tests read from the back. Both lay out first, sort the root
 * canvases and walk their hierarchies, refilling member buffers that the next query overwrites. A
 * press goes from OnPointer through Raycast to OnPress, which stores one record per pointer id.
 * OnRelease takes that record out, notifies the pressed object and decides whether the release is
 * also a click; with no record it does nothing.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <tuple>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_handlers.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

// The nearest object, `start` first and then its ancestors, with an active and enabled
// component implementing `I`.
template <class I>
GameObject* FindHandlerObject(GameObject* start) {
  // A null `start` skips the loop and gives null, which OnRelease relies on when the pointer is
  // over nothing.
  for (Transform* t = start != nullptr ? &start->transform() : nullptr; t != nullptr; t = t->Parent()) {
    for (const auto& c : t->gameObject().Components())
      if (c->Exists() && c->IsActiveAndEnabled() && ComponentCast<I>(c.get()) != nullptr) return &t->gameObject();
  }
  return nullptr;
}

// Calls `notice` on every active and enabled handler of kind `I` on `object`. The handlers are
// gathered first: one of them may destroy or deactivate the others.
template <class I>
void Send(GameObject& object, const PointerEventData& data, void (I::*notice)(const PointerEventData&)) {
  std::vector<Handle<Component>> handlers;
  // Disabled handlers are gathered too, since activity is tested at delivery: one switched off by
  // an earlier notice is skipped, and one switched on by it is still called.
  for (const auto& c : object.Components())
    if (c->Exists() && ComponentCast<I>(c.get()) != nullptr) handlers.emplace_back(c.get());
  for (const auto& h : handlers) {
    Component* c = h.Get();
    if (c == nullptr || !c->IsActiveAndEnabled()) continue;
    (ComponentCast<I>(c)->*notice)(data);
  }
}

// Where an object stands in scene order, as the path of indices from its root.
void ScenePath(const GameObject& object, std::vector<size_t>& path) {
  // Indices are collected from the object upwards and then reversed, so sibling 2 under root 1
  // gives {1, 2}. Compared lexicographically, a parent's path is a prefix of its child's and so
  // sorts first.
  path.clear();
  const Transform* t = &object.transform();
  for (; t->Parent() != nullptr; t = t->Parent()) path.push_back(t->SiblingIndex());
  path.push_back(object.GetScene().RootIndex(t->gameObject()));
  std::reverse(path.begin(), path.end());
}

Vec2 ToScreen(const Canvas* canvas, Vec3 world) {
  return canvas != nullptr ? canvas->WorldToScreenPoint(world) : Vec2(world.x, world.y);
}

}  // namespace

UiSystem::UiSystem(Runtime& runtime) : _runtime(runtime) {
  InputSystem& input = runtime.GetService<InputSystem>();
  _pointerListener =
      input.AddPointerListener(InputSystem::kUiPriority, [this](const PointerEvent& e) { return OnPointer(e); });
  _phaseHandler = runtime.AddPhaseHandler(Phase::Input, [this] { UpdateLayout(); });
}

UiSystem::~UiSystem() {
  // Both callbacks capture `this`, so they must be gone before the object is. If FindService gives
  // null, there is no listener left to remove.
  _runtime.RemovePhaseHandler(_phaseHandler);
  if (auto* input = _runtime.FindService<InputSystem>()) input->RemovePointerListener(_pointerListener);
}

UiSystem& UiSystem::Get() { return Runtime::Current().GetService<UiSystem>(); }

void UiSystem::AddCanvas(Canvas& canvas) {
  for (const auto& h : _canvases)
    if (h.Get() == &canvas) return;
  _canvases.emplace_back(&canvas);
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
  // Handles whose canvas no longer exists are swept out along with the one asked for.
  std::erase_if(_canvases, [&canvas](const Handle<Canvas>& h) { return h.Get() == nullptr || h.Get() == &canvas; });
}

// Returns a copy, so the caller's list survives later queries that refill `_roots`.
std::vector<Canvas*> UiSystem::RootCanvases() const { return SortedRootCanvases(); }

const std::vector<Canvas*>& UiSystem::SortedRootCanvases() const {
  // Kept between calls with their paths, so a frame with the same canvases allocates nothing.
  size_t n = 0;
  for (const auto& h : _canvases) {
    Canvas* c = h.Get();
    if (c == nullptr || !c->IsActiveAndEnabled() || !c->IsRootCanvas()) continue;
    if (n == _keyed.size()) _keyed.emplace_back();
    // Entries are reused with their path storage and `_keyed` never shrinks; only the first `n`
    // belong to this call, and those after them may hold stale canvas pointers.
    Keyed& k = _keyed[n++];
    k.overlay = c->EventCamera() == nullptr ? 1 : 0;  // overlays go over camera canvases
    k.sortingOrder = c->SortingOrder();
    ScenePath(c->gameObject(), k.path);
    k.canvas = c;
  }
  // The overlay flag outranks the sorting order: a camera canvas with order 10 still comes before,
  // and so under, an overlay with order 0. Scene order settles only what is left equal.
  auto less = [](const Keyed& a, const Keyed& b) {
    return std::tie(a.overlay, a.sortingOrder, a.path) < std::tie(b.overlay, b.sortingOrder, b.path);
  };
  // A stable insertion sort: a handful of canvases, and no buffer to allocate.
  for (size_t i = 1; i < n; ++i)
    for (size_t j = i; j > 0 && less(_keyed[j], _keyed[j - 1]); --j) std::swap(_keyed[j], _keyed[j - 1]);
  _roots.clear();
  for (size_t i = 0; i < n; ++i) _roots.push_back(_keyed[i].canvas);
  return _roots;
}

void UiSystem::UpdateLayout() {
  std::erase_if(_canvases, [](const Handle<Canvas>& h) { return h.Get() == nullptr; });
  // Canvases that were roots and now sit below another one first give up their screen size.
  for (size_t i = 0; i < _canvases.size(); ++i)
    if (Canvas* c = _canvases[i].Get(); c != nullptr && c->IsActiveAndEnabled() && !c->IsRootCanvas())
      c->Rect().SetRootSize(std::nullopt);
  for (Canvas* c : SortedRootCanvases())
    c->ApplyLayout();
}

const std::vector<UiSystem::Element>& UiSystem::CollectElements() {
  std::vector<Element>& out = _elements;
  out.clear();
  for (Canvas* canvas : SortedRootCanvases()) {
    // The lambda receives itself as `self` in order to recurse. An inactive object ends its whole
    // branch. Graphics below a nested canvas are recorded with the root `canvas`, so that one's
    // camera and sorting order apply to them.
    auto walk = [&](auto&& self, GameObject& object, const CanvasGroupState& parentState) -> void {
      if (!object.ActiveInHierarchy()) return;
      const CanvasGroupState state = CanvasGroup::Combine(parentState, object);
      for (const auto& c : object.Components())
        if (auto* g = ComponentCast<Graphic>(c.get()); g != nullptr && g->IsActiveAndEnabled())
          out.push_back({g, canvas, state});
      for (Transform* child : object.transform().Children()) self(self, child->gameObject(), state);
    };
    GameObject& root = canvas->gameObject();
    const Transform* above = root.transform().Parent();
    // A root canvas may sit below plain objects that carry canvas groups, so the walk starts from
    // their combined state instead of a default one.
    walk(walk, root, above != nullptr ? CanvasGroup::StateFor(above->gameObject()) : CanvasGroupState{});
  }
  return out;
}

bool UiSystem::Hits(const Element& e, Vec2 screen) {
  // The group's alpha plays no part here: a faded-out group goes on taking the pointer as long as
  // it blocks raycasts. The rect test comes last, after the two flag checks.
  return e.graphic->RaycastTarget() && e.group.blocksRaycasts &&
         e.graphic->Rect().ContainsScreenPoint(screen, e.canvas->EventCamera());
}

std::vector<Graphic*> UiSystem::RaycastAll(Vec2 screen) {
  UpdateLayout();
  const auto& elements = CollectElements();
  std::vector<Graphic*> hits;
  for (auto it = elements.rbegin(); it != elements.rend(); ++it)
    if (Hits(*it, screen)) hits.push_back(it->graphic);
  return hits;
}

Graphic* UiSystem::Raycast(Vec2 screen) {
  UpdateLayout();
  const auto& elements = CollectElements();
  for (auto it = elements.rbegin(); it != elements.rend(); ++it)
    if (Hits(*it, screen)) return it->graphic;
  return nullptr;
}

std::vector<UiDrawItem> UiSystem::BuildDrawList() {
  UpdateLayout();
  const auto& elements = CollectElements();
  std::vector<UiDrawItem> items;
  items.reserve(elements.size());
  for (const Element& e : elements) {
    const Graphic& g = *e.graphic;
    const RectTransform& rect = g.Rect();
    UiDrawItem item;
    item.graphic = Handle<Graphic>(e.graphic);
    item.order = static_cast<int>(items.size());
    item.sortingOrder = e.canvas->SortingOrder();
    const auto world = rect.WorldCorners();
    for (size_t i = 0; i < 4; ++i) item.corners[i] = ToScreen(e.canvas, world[i]);
    // All four corners are needed, because in a rotated rect any of them can be the extreme one.
    item.min = glm::min(glm::min(item.corners[0], item.corners[1]), glm::min(item.corners[2], item.corners[3]));
    item.max = glm::max(glm::max(item.corners[0], item.corners[1]), glm::max(item.corners[2], item.corners[3]));
    if (e.canvas->ScaleMode() == CanvasScaleMode::Fit) {
      // What slides out of a column narrower than the screen stays out of sight.
      const auto column = ScreenCorners(e.canvas->Rect());
      const Vec2 low = glm::min(column[0], column[2]), high = glm::max(column[0], column[2]);
      // Half a pixel of slack keeps rounding from causing a clip. On a screen 1080 wide, a column
      // from 0.3 to 1079.7 is not clipped, while one from 240 to 840 is.
      if (low.x > 0.5f || high.x < static_cast<float>(Screen::Width()) - 0.5f) {
        item.clipped = true;
        item.clipMin = low;
        item.clipMax = high;
      }
    }
    const Transform& t = g.transform();
    // The screen length of one local unit along y; the subtraction cancels the object's position.
    // If the two points land at (100, 52) and (100, 50), the result is 2.
    item.pixelsPerUnit = glm::length(ToScreen(e.canvas, t.TransformPoint({0.0f, 1.0f, 0.0f})) -
                                     ToScreen(e.canvas, t.TransformPoint({0.0f, 0.0f, 0.0f})));
    Vec4 color = g.Color();
    if (const Button* button = g.TintedBy()) {
      color *= button->CurrentTint();
      item.isButton = true;
      item.pressed = button->IsPressed();
      item.interactable = button->IsInteractable();
    }
    // Group alpha multiplies whatever the colour and tint gave: an untinted alpha of 0.8 in a
    // group at 0.5 is drawn at 0.4.
    color.a *= e.group.alpha;
    item.color = color;
    // Called once the shared fields are filled in, so the graphic completes an item that already
    // has its corners and final colour.
    g.Describe(item);
    items.push_back(std::move(item));
  }
  return items;
}

std::array<Vec2, 4> UiSystem::ScreenCorners(const RectTransform& rect) {
  const Canvas* canvas = Canvas::RootOf(rect.gameObject());
  const auto world = rect.WorldCorners();
  std::array<Vec2, 4> out;
  for (size_t i = 0; i < 4; ++i) out[i] = ToScreen(canvas, world[i]);
  return out;
}

Vec2 UiSystem::ScreenCenter(const RectTransform& rect) {
  const auto c = ScreenCorners(rect);
  // This averages the projected corners; under a perspective camera that can differ from the
  // projection of the rect's middle.
  return (c[0] + c[1] + c[2] + c[3]) * 0.25f;
}

// --- Pointer notices -------------------------------------------------------------------------

bool UiSystem::OnPointer(const PointerEvent& event) {
  switch (event.type) {
    case PointerEvent::Type::Down: {
      // A press claimed elsewhere leaves no record, so its later release is ignored here as well.
      if (event.claimed) return false;
      Graphic* hit = Raycast(event.position);
      if (hit == nullptr) return false;
      // The press is claimed even if no handler is found, so a plain panel that is a raycast
      // target still blocks what lies behind it.
      OnPress(event, hit->gameObject());
      return true;
    }
    case PointerEvent::Type::Up:
    case PointerEvent::Type::Cancel:
      // Releases are passed on unclaimed, including those that ended a press on the UI.
      OnRelease(event);
      return false;
    case PointerEvent::Type::Move:
      return false;
  }
  return false;
}

void UiSystem::SetUserScale(float scale) { _userScale = std::clamp(scale, 0.25f, 4.0f); }

bool UiSystem::TapIfOnTop(const GameObject& expected, Vec2 screen) {
  // Only where a finger could land: on the screen, and inside the element's canvas (a portrait
  // column in a landscape window shows nothing outside it).
  if (screen.x < 0 || screen.y < 0 || screen.x >= static_cast<float>(Screen::Width()) ||
      screen.y >= static_cast<float>(Screen::Height()))
    return false;
  if (const Canvas* canvas = Canvas::RootOf(expected)) {
    const auto column = ScreenCorners(canvas->Rect());
    const Vec2 low = glm::min(column[0], column[2]), high = glm::max(column[0], column[2]);
    if (screen.x < low.x || screen.x > high.x || screen.y < low.y || screen.y > high.y) return false;
  }
  Graphic* hit = Raycast(screen);
  if (hit == nullptr) return false;
  // Climbing from the hit graphic lets a label or icon inside `expected` count as the element
  // itself.
  const Transform* t = &hit->transform();
  while (t != nullptr && &t->gameObject() != &expected) t = t->Parent();
  if (t == nullptr) return false;
  PointerEvent event{PointerEvent::Type::Down, kKeyPointerId, screen};
  OnPress(event, hit->gameObject());
  event.type = PointerEvent::Type::Up;
  OnRelease(event);
  return true;
}

void UiSystem::OnPress(const PointerEvent& event, GameObject& target) {
  GameObject* down = FindHandlerObject<PointerDownHandler>(&target);
  GameObject* click = FindHandlerObject<PointerClickHandler>(&target);
  // The two handlers can be on different objects, such as a press handler inside a clickable
  // parent. With no press handler, the click object takes the release notice.
  GameObject* pressed = down != nullptr ? down : click;
  // At most one press is kept per pointer id, so a second press without a release replaces the
  // first.
  std::erase_if(_presses, [&](const Press& p) { return p.pointerId == event.pointerId; });
  _presses.push_back({event.pointerId, event.position, Handle<GameObject>(pressed), Handle<GameObject>(click)});

  PointerEventData data;
  data.pointerId = event.pointerId;
  data.position = event.position;
  data.pressPosition = event.position;
  data.target = Handle<GameObject>(&target);
  data.pressed = Handle<GameObject>(pressed);
  if (down != nullptr) Send<PointerDownHandler>(*down, data, &PointerDownHandler::OnPointerDown);
}

void UiSystem::OnRelease(const PointerEvent& event) {
  auto it = std::find_if(_presses.begin(), _presses.end(), [&](const Press& p) { return p.pointerId == event.pointerId; });
  if (it == _presses.end()) return;
  // Copied and erased before any notice goes out, since a handler may start or end other presses
  // and so invalidate the iterator.
  const Press press = *it;
  _presses.erase(it);

  Graphic* hit = Raycast(event.position);
  GameObject* over = hit != nullptr ? &hit->gameObject() : nullptr;
  PointerEventData data;
  data.pointerId = event.pointerId;
  data.position = event.position;
  data.pressPosition = press.position;
  data.target = Handle<GameObject>(over);
  data.pressed = press.pressed;
  // The release goes to the object that was pressed, wherever the pointer is now, and on a cancel
  // too. If that object was destroyed meanwhile, nothing is sent.
  if (GameObject* pressed = press.pressed.Get()) Send<PointerUpHandler>(*pressed, data, &PointerUpHandler::OnPointerUp);
  if (event.type != PointerEvent::Type::Up) return;
  // Found again after the release notice, which may have changed what is under the pointer.
  GameObject* clickHere = FindHandlerObject<PointerClickHandler>(over != nullptr && data.target ? over : nullptr);
  // Handlers are compared, not graphics: pressing a button's label and releasing on its icon is
  // still a click, as both lead to the same object.
  GameObject* clickHandler = press.clickHandler.Get();
  if (clickHandler != nullptr && clickHere == clickHandler)
    Send<PointerClickHandler>(*clickHandler, data, &PointerClickHandler::OnPointerClick);
}

}  // namespace engine
