/*
 * Computes a UI rect from its anchors, pivot and size delta, and keeps the Transform's local x and
 * y in step with it. Sizes are worked out on demand by asking the parent rect upwards, while
 * positions are written downwards through the children. Each placement remembers what it wrote,
 * which lets a later read recognise that the Transform was moved directly. Setters that change the
 * layout therefore first take in such a move, then change their field, then update the children.
 */
#include "engine/ui/rect_transform.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/view/camera.h"

namespace engine {

RectTransform& RectTransform::Of(GameObject& object) {
  if (auto* rect = object.GetComponent<RectTransform>()) return *rect;
  return object.AddComponent<RectTransform>();
}

Vec2 RectTransform::LocalXY() const {
  const Vec3 p = transform().LocalPosition();
  return {p.x, p.y};
}

RectTransform* RectTransform::ParentRect() const {
  const Transform* parent = transform().Parent();
  // Only the direct parent counts: below a plain object there is no parent rect, so the parent
  // size and reference point are zero.
  return parent != nullptr ? parent->gameObject().GetComponent<RectTransform>() : nullptr;
}

Vec2 RectTransform::ParentSize() const {
  const RectTransform* parent = ParentRect();
  return parent != nullptr ? parent->Size() : Vec2(0.0f);
}

Vec2 RectTransform::Size() const {
  if (_rootSize) return *_rootSize;
  // With a parent 800 wide, anchors at 0.25 and 0.75 and a size delta of -20, the width is 800 *
  // 0.5 - 20 = 380.
  return ParentSize() * (_anchorMax - _anchorMin) + _sizeDelta;
}

UiRect RectTransform::Rect() const {
  const Vec2 size = Size();
  return {-_pivot * size, size};
}

Vec2 RectTransform::Reference() const {
  const RectTransform* parent = ParentRect();
  if (parent == nullptr) return Vec2(0.0f);
  const Vec2 parentSize = parent->Size();
  const Vec2 parentMin = -parent->_pivot * parentSize;
  // For a parent 800 wide with pivot 0.5, parentMin.x is -400; both anchors at 1 put the reference
  // at -400 + 800 = 400, the right edge.
  return parentMin + parentSize * (_anchorMin + (_anchorMax - _anchorMin) * _pivot);
}

Vec2 RectTransform::ComputeAnchored() const {
  if (_rootSize) return _anchoredPosition;
  const Vec2 local = LocalXY();
  // First use, or a new parent: the Transform's place is the truth, read against the new layout.
  if (!_synced || transform().Parent() != _writtenParent) return local - Reference();
  // Moved directly since the last layout: read the move against the layout it was made in.
  if (local != _writtenLocal) return local - _writtenReference;
  return _anchoredPosition;
}

Vec2 RectTransform::AnchoredPosition() const { return ComputeAnchored(); }

void RectTransform::Sync() {
  _anchoredPosition = ComputeAnchored();
  Place();
}

void RectTransform::Place() {
  _synced = true;
  _writtenParent = transform().Parent();
  if (_rootSize) return;  // the canvas places itself
  const Vec2 reference = Reference();
  const Vec2 want = reference + _anchoredPosition;
  const Vec3 local = transform().LocalPosition();
  if (want.x != local.x || want.y != local.y) transform().SetLocalPosition({want.x, want.y, local.z});
  // Recorded together with the reference, as ComputeAnchored needs the pair to interpret a later
  // direct move.
  _writtenLocal = want;
  _writtenReference = reference;
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
  // No Sync here: the new position replaces whatever a direct move would have given. Children need
  // no layout, as this rect's size and pivot are unchanged.
  _anchoredPosition = position;
  Place();
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
  // Must run before the anchors change, or a pending direct move would be lost or read against the
  // wrong layout.
  Sync();
  _anchorMin = min;
  _anchorMax = max;
  Place();
  LayoutChildren();
}

void RectTransform::SetPivot(Vec2 pivot) {
  Sync();
  _pivot = pivot;
  Place();
  LayoutChildren();
}

void RectTransform::SetSizeDelta(Vec2 sizeDelta) {
  Sync();
  _sizeDelta = sizeDelta;
  // No second Place is needed: the reference point does not depend on this rect's own size, only
  // the children's layout does.
  LayoutChildren();
}

void RectTransform::Stretch() {
  _anchorMin = Vec2(0.0f);
  _anchorMax = Vec2(1.0f);
  _pivot = Vec2(0.5f);
  _sizeDelta = Vec2(0.0f);
  SetAnchoredPosition(Vec2(0.0f));
  LayoutChildren();
}

void RectTransform::SetRootSize(std::optional<Vec2> size) {
  if (size == _rootSize) return;
  if (!size) {
    // No longer a root canvas: from here on anchored like any other rect, where it stands.
    _rootSize.reset();
    // Makes ComputeAnchored derive the position from where the Transform stands now instead of
    // from the old stored value.
    _synced = false;
    Sync();
  } else {
    _rootSize = size;
  }
}

void RectTransform::ApplyLayout() {
  Sync();
  LayoutChildren();
}

void RectTransform::LayoutChildren() {
  // Rects below plain (rect-less) objects are laid out too; they have no parent rect to follow
  // but still need their Transform to agree with their anchored position.
  auto visit = [](auto&& self, const Transform& t) -> void {
    for (Transform* child : t.Children()) {
      if (auto* rect = child->gameObject().GetComponent<RectTransform>()) {
        // Lays out its own subtree in turn, so the visitor does not descend further here.
        rect->ApplyLayout();
      } else {
        self(self, *child);
      }
    }
  };
  visit(visit, transform());
}

std::array<Vec3, 4> RectTransform::WorldCorners() const {
  const UiRect r = Rect();
  const Transform& t = transform();
  const Vec2 max = r.Max();
  return {t.TransformPoint({r.min.x, r.min.y, 0.0f}), t.TransformPoint({r.min.x, max.y, 0.0f}),
          t.TransformPoint({max.x, max.y, 0.0f}), t.TransformPoint({max.x, r.min.y, 0.0f})};
}

std::optional<Vec2> RectTransform::ScreenPointToLocalPoint(Vec2 screen, const Camera* camera) const {
  const Transform& t = transform();
  Vec3 origin, direction;
  bool frontOnly = true;
  if (camera == nullptr) {
    origin = {screen.x, screen.y, 0.0f};
    direction = kVecForward;
    frontOnly = false;  // pixel space: any depth along the line is the same pixel
  } else {
    direction = camera->ScreenPointToDirection(screen);
    // An orthographic view has parallel lines of sight, so the origin varies with the pixel; in
    // perspective they all start at the camera.
    origin = camera->Orthographic() ? camera->ScreenToWorldPoint({screen.x, screen.y, 0.0f})
                                    : camera->transform().Position();
  }
  const Vec3 normal = t.Rotation() * kVecForward;
  const float along = glm::dot(direction, normal);
  if (std::abs(along) < 1e-6f) return std::nullopt;
  // Intersects the line with the rect's plane; the division is why near-parallel lines are
  // rejected above.
  const float distance = glm::dot(t.Position() - origin, normal) / along;
  if (frontOnly && distance < 0.0f) return std::nullopt;
  const Vec3 local = t.InverseTransformPoint(origin + direction * distance);
  if (!std::isfinite(local.x) || !std::isfinite(local.y)) return std::nullopt;  // a zero scale
  return Vec2(local.x, local.y);
}

bool RectTransform::ContainsScreenPoint(Vec2 screen, const Camera* camera) const {
  const auto local = ScreenPointToLocalPoint(screen, camera);
  return local.has_value() && Rect().Contains(*local);
}

}  // namespace engine
