/*
 * Sizes and places a canvas so that it fits the screen, in pixels or on a plane in front of a
 * camera. OnEnable registers it with the UI system and lays it out at once. ApplyLayout can then
 * be repeated cheaply: for a root canvas it derives scale, rect size and pose in that order, and
 * lays out the rects only after a resize or a fresh start. A canvas below another enabled one
 * skips the scaling and just lays out its rect.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/screen.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "engine/view/camera.h"

namespace engine {

namespace {
constexpr float kDegToRad = 0.017453292519943295f;
}

void Canvas::SetWorldCamera(Camera* camera) { _worldCamera = camera; }
// The lower limit keeps the plane in front of the camera and the perspective scale above zero.
void Canvas::SetPlaneDistance(float distance) { _planeDistance = std::max(distance, 0.001f); }
// At least 1 each way, as ScaleFactor and the Fit width divide by these.
void Canvas::SetReferenceResolution(Vec2 resolution) { _referenceResolution = glm::max(resolution, Vec2(1.0f)); }
void Canvas::SetMatchWidthOrHeight(float match) { _match = std::clamp(match, 0.0f, 1.0f); }

// For a 1920 × 1080 screen and a 1080 × 1920 reference, the ratios are 1.78 and 0.5625. Fit takes
// 0.5625; a match of 0.5 averages the logarithms +0.83 and -0.83 to 0, which gives a scale of 1.
// The user scale multiplies either result.
float Canvas::ScaleFactor() const {
  const float byWidth = static_cast<float>(Screen::Width()) / _referenceResolution.x;
  const float byHeight = static_cast<float>(Screen::Height()) / _referenceResolution.y;
  float scale;
  if (_scaleMode == CanvasScaleMode::Fit) {
    scale = std::min(byWidth, byHeight);
  } else {
    const float logWidth = std::log2(byWidth);
    const float logHeight = std::log2(byHeight);
    scale = std::exp2(logWidth + (logHeight - logWidth) * _match);
  }
  const auto* ui = Runtime::Current().FindService<UiSystem>();
  return ui != nullptr ? scale * ui->UserScale() : scale;
}

// Also null in camera mode when the camera is gone or inactive, which sends the callers here down
// their overlay path.
Camera* Canvas::EventCamera() const {
  if (_renderMode != CanvasRenderMode::ScreenSpaceCamera) return nullptr;
  Camera* camera = _worldCamera.Get();
  return camera != nullptr && camera->IsActiveAndEnabled() ? camera : nullptr;
}

// Disabled canvases above do not count, so switching one off can turn a nested canvas into a root.
bool Canvas::IsRootCanvas() const {
  for (const Transform* t = transform().Parent(); t != nullptr; t = t->Parent())
    for (Canvas* c : t->gameObject().GetComponents<Canvas>())
      if (c->Enabled()) return false;
  return true;
}

Canvas* Canvas::RootOf(const GameObject& object) {
  Canvas* found = nullptr;
  for (const Transform* t = &object.transform(); t != nullptr; t = t->Parent())
    for (const auto& component : t->gameObject().Components())
      if (Canvas* c = component->Exists() ? ComponentCast<Canvas>(component.get()) : nullptr; c != nullptr && c->Enabled())
        found = c;  // keep climbing: the top-most canvas is the root
  return found;
}

RectTransform& Canvas::Rect() const {
  if (RectTransform* rect = _rect.Get(gameObject())) return *rect;
  return RectTransform::Of(gameObject());
}

Vec2 Canvas::WorldToScreenPoint(Vec3 world) const {
  if (const Camera* camera = EventCamera()) {
    const Vec3 p = camera->WorldToScreenPoint(world);
    return {p.x, p.y};
  }
  // An overlay's world units are already pixels.
  return {world.x, world.y};
}

void Canvas::Awake() { RectTransform::Of(gameObject()); }

void Canvas::OnEnable() {
  // Cleared first so that ApplyLayout does the full pass even if the size is the same as before.
  _laidOut = false;
  UiSystem::Get().AddCanvas(*this);
  ApplyLayout();
}

void Canvas::OnDisable() {
  if (auto* ui = Runtime::Current().FindService<UiSystem>()) ui->RemoveCanvas(*this);
}

bool Canvas::ApplyLayout() {
  RectTransform& rect = Rect();
  if (!IsRootCanvas()) {
    // A nested canvas gives up any root size it had while it was a root itself.
    rect.SetRootSize(std::nullopt);
    rect.ApplyLayout();
    _laidOut = false;  // when it is a root again, it starts afresh
    return true;
  }
  const Vec2 screen{static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
  const float scale = ScaleFactor();
  // The screen in reference units. In Fit mode, a 1920 × 1080 screen at scale 0.5625 gives 3413 ×
  // 1920, and the width is then cut to 1920 * 1080 / 1920 = 1080.
  Vec2 size = screen / scale;
  // Fit: a screen wider than the reference's shape keeps the layout in a centred column.
  if (_scaleMode == CanvasScaleMode::Fit)
    size.x = std::min(size.x, size.y * _referenceResolution.x / _referenceResolution.y);
  // Compared before SetRootSize replaces the old size.
  const bool resized = rect._rootSize != size;
  rect.SetRootSize(size);

  // World pose and world scale of the canvas, such that its rect covers the screen.
  Vec3 position;
  Quat rotation = kQuatIdentity;
  float worldScale;
  float depthScale = 1.0f;  // an overlay keeps depth in pixels
  const Vec2 pivot = rect.Pivot();
  if (const Camera* camera = EventCamera()) {
    // The height of the camera's view at the plane: with a 60° field of view at distance 100 it is
    // 2 * 100 * tan(30°) = 115.5, so a 1920-unit canvas gets a world scale of about 0.06.
    const float height = camera->Orthographic()
                             ? 2.0f * camera->OrthographicSize()
                             : 2.0f * _planeDistance * std::tan(camera->FieldOfView() * 0.5f * kDegToRad);
    worldScale = height / size.y;
    depthScale = worldScale;
    const Transform& ct = camera->transform();
    rotation = ct.Rotation();
    // The transform sits at the pivot, not the centre: a pivot of (0.5, 0) moves the position down
    // by half the canvas height.
    const Vec2 offset = (pivot - Vec2(0.5f)) * size * worldScale;
    position = ct.Position() + ct.Forward() * _planeDistance + ct.Right() * offset.x + ct.Up() * offset.y;
  } else {
    worldScale = scale;
    // The rect centred on the screen (it covers it, or a centred column of it).
    const Vec2 at = screen * 0.5f + (pivot - Vec2(0.5f)) * size * scale;
    position = {at.x, at.y, 0.0f};
  }

  Transform& t = transform();
  Vec3 localScale{worldScale, worldScale, depthScale};
  if (const Transform* parent = t.Parent()) {
    // The scale wanted is a world scale but is written as a local one, so the parent's is divided
    // out; a zero component is left undivided.
    const Vec3 p = parent->LossyScale();
    localScale = {p.x != 0 ? localScale.x / p.x : localScale.x, p.y != 0 ? localScale.y / p.y : localScale.y,
                  p.z != 0 ? localScale.z / p.z : localScale.z};
  }
  // Written only on a change, so a still canvas does not mark its hierarchy as moved.
  if (t.LocalScale() != localScale) t.SetLocalScale(localScale);
  if (t.Position() != position || t.Rotation() != rotation) t.SetPositionAndRotation(position, rotation);
  // The pose is already up to date at this point, so a canvas follows its moving camera without a
  // new layout.
  if (!resized && _laidOut) return false;
  _laidOut = true;
  rect.ApplyLayout();
  if (auto* ui = Runtime::Current().FindService<UiSystem>()) ++ui->_hierarchyLayouts;
  return true;
}

}  // namespace engine
