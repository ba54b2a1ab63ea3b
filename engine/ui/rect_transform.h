#pragma once
// The rectangle of a UI element, placed relative to its parent's rectangle.
//
// Anchors (AnchorMin, AnchorMax, fractions of the parent's size) mark a point or an area of the
// parent; the element's size is the anchored area's size plus SizeDelta; its pivot (a fraction
// of its own size) sits at AnchoredPosition from the anchor reference point (the anchors
// interpolated by the pivot). Units are the canvas's reference units (see Canvas).
//
// The object's Transform stays the truth for everything else and for the world pose: scale and
// rotation are the Transform's local ones, and the rect writes its layout into the Transform's
// local x and y (z is left alone). Moving the Transform directly (a world-position tween, a new
// parent) is taken into the anchored position the next time the rect is read or laid out, so
// both ways of moving a UI element agree. A parent whose size changes re-places its children
// at once, keeping their anchored positions.
//
// The rect of a root canvas is driven by the Canvas (the screen's size in reference units);
// its own anchors and anchored position are then not used.

#include <array>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/motion/tween_targets.h"

namespace engine {

class Camera;
class GameObject;

/// An axis-aligned rectangle: the lower-left corner and the size.
struct UiRect {
  Vec2 min{0.0f};
  Vec2 size{0.0f};
  Vec2 Max() const { return min + size; }
  Vec2 Center() const { return min + size * 0.5f; }
  /// Edges included.
  bool Contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y; }
};

class RectTransform : public Component, public AnchoredPositionTarget {
 public:
  /// The object's rect, added (centred, 100 × 100) if it has none.
  static RectTransform& Of(GameObject& object);

  Vec2 AnchorMin() const { return _anchorMin; }
  Vec2 AnchorMax() const { return _anchorMax; }
  void SetAnchorMin(Vec2 anchor) { SetAnchors(anchor, _anchorMax); }
  void SetAnchorMax(Vec2 anchor) { SetAnchors(_anchorMin, anchor); }
  /// Keeps the anchored position and the size delta.
  void SetAnchors(Vec2 min, Vec2 max);
  Vec2 Pivot() const { return _pivot; }
  /// Keeps the anchored position: the rect moves around its new pivot.
  void SetPivot(Vec2 pivot);

  Vec2 AnchoredPosition() const override;
  void SetAnchoredPosition(Vec2 position) override;
  Vec2 SizeDelta() const { return _sizeDelta; }
  void SetSizeDelta(Vec2 sizeDelta);
  /// Anchors on the whole parent, zero size delta, centred: the rect covers its parent.
  void Stretch();

  /// The rect's size in its own units.
  Vec2 Size() const;
  /// The rect in its own local space (the pivot at the origin).
  UiRect Rect() const;
  /// The corners in world space: bottom-left, top-left, top-right, bottom-right.
  std::array<Vec3, 4> WorldCorners() const;
  RectTransform* ParentRect() const;

  /// The local point (pivot at the origin, as Rect()) under `screen` pixels, seen through
  /// `camera`; with no camera the element's world space is the screen's pixel space (a
  /// screen-space overlay canvas). Empty when the line of sight runs parallel to the rect or
  /// the rect lies behind the camera.
  std::optional<Vec2> ScreenPointToLocalPoint(Vec2 screen, const Camera* camera) const;
  bool ContainsScreenPoint(Vec2 screen, const Camera* camera) const;

  /// Writes the layout of this rect and of every rect below it into their Transforms.
  void ApplyLayout();

 private:
  friend class Canvas;
  friend class UiSystem;
  Vec2 LocalXY() const;
  Vec2 ParentSize() const;
  /// Where the anchor reference point lies in the parent's local space.
  Vec2 Reference() const;
  Vec2 ComputeAnchored() const;
  /// Takes in any direct move of the Transform, then places the Transform from the layout.
  void Sync();
  void Place();
  void LayoutChildren();
  void SetRootSize(std::optional<Vec2> size);

  Vec2 _anchorMin{0.5f}, _anchorMax{0.5f}, _pivot{0.5f};
  Vec2 _anchoredPosition{0.0f};
  Vec2 _sizeDelta{100.0f};
  std::optional<Vec2> _rootSize;  // set by a root Canvas

  // What the last Place() wrote, to tell a direct move of the Transform from a layout change.
  bool _synced = false;
  Vec2 _writtenLocal{0.0f};
  Vec2 _writtenReference{0.0f};
  const Transform* _writtenParent = nullptr;  // compared only, never dereferenced
};

}  // namespace engine
