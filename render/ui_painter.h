#pragma once
// Draws the UI model (engine/ui's draw list) and the world's health bars with ImGui draw lists,
// on top of the 3D view.
//
// Images have no pixels of their own: an image is drawn as its colour in the shape its sprite
// name picks from the engine's icon table (engine/ui/icon_table.h), each part of an icon tinted
// by its own colour. Text labels use the bold DejaVu Sans at their pixel size, with a soft drop
// shadow.
//
// Fills cut every shape: horizontal and vertical from their origin edge, radial as a sweep
// around the centre. A button's target graphic sits on a darker lip that disappears while it
// is pressed; one that is not interactable is drawn greyed.

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/icon_table.h"
#include "engine/ui/ui_draw_item.h"

struct ImDrawList;
struct ImVec2;

namespace engine {
class Camera;
class HealthBar;
class Joystick;
}

namespace render {

class ImGuiLayer;

/// A point or polygon in screen pixels with the origin at the bottom-left, y up.
using Polygon = std::vector<engine::Vec2>;

/// Clips a convex polygon to the half-plane where dot(p - point, normal) >= 0.
Polygon ClipHalfPlane(const Polygon& polygon, engine::Vec2 point, engine::Vec2 normal);

/// The parts of a filled image's local square [0, 1]^2 that remain visible, as convex regions
/// given by their half-planes (point, inward normal) in the same local space.
struct FillRegion {
  std::vector<std::pair<engine::Vec2, engine::Vec2>> planes;
};
std::vector<FillRegion> FillRegions(const engine::UiDrawItem& item);

/// Whether something solid stands between `camera` and the bar (the sea's surface, the ground, a
/// tower, another unit); the shapes of the bar's own unit or tower do not count.
bool HealthBarHidden(const engine::Camera& camera, const engine::HealthBar& bar);

class UiPainter {
 public:
  /// `pixelsToDraw` converts screen pixels to the draw list's units (ImGui's points).
  void Begin(ImDrawList* drawList, const ImGuiLayer* fonts, float screenHeight, float pixelsToDraw);
  void Draw(const engine::UiDrawItem& item);
  /// Every active health bar in the scene that `camera` can see, facing it, behind the UI.
  void DrawHealthBars(const engine::Camera& camera);
  /// The floating stick while a finger drags it: a soft ring where the drag began and the knob
  /// under the finger.
  void DrawJoystick(const engine::Joystick& joystick);

 private:
  struct Part {
    Polygon polygon;  // convex, in the item's local square [0, 1]^2 (y up)
    float shade;      // multiplies the colour's brightness
    engine::Vec4 tint{1.0f};
  };

  // The stages of an image: its shape as parts, its colour (greyed when locked), then the fill
  // drawn over a button's lip.
  void DrawImage(const engine::UiDrawItem& item);
  // Whether an image, or a box in draw units, reaches into the draw list's clip rect. What lies
  // wholly outside would show nothing (a panel slid off the screen), yet a software renderer
  // would still set up each of its triangles.
  bool ReachesClip(const engine::UiDrawItem& item) const;
  bool Overlaps(ImVec2 low, ImVec2 high) const;
  static std::vector<Part> ShapeParts(const engine::UiDrawItem& item, engine::IconShape shape, const engine::Icon* icon);
  static engine::Vec4 ImageColor(const engine::UiDrawItem& item);
  void FillWithLip(const engine::UiDrawItem& item, const std::vector<Part>& parts, engine::Vec4 color);
  void DrawText(const engine::UiDrawItem& item);
  void DrawRing(const engine::UiDrawItem& item, float side);
  void FillLocal(const engine::UiDrawItem& item, const std::vector<Part>& parts, const std::vector<FillRegion>& fill,
                 engine::Vec4 color, engine::Vec2 offsetPixels);
  void FillScreen(const Polygon& screen, engine::Vec4 color);

  // The most a button's lip moves its face, in screen pixels.
  static constexpr float kMaxLipPixels = 10.0f;

  ImDrawList* _drawList = nullptr;
  const ImGuiLayer* _fonts = nullptr;
  float _screenHeight = 1.0f;
  float _scale = 1.0f;
};

}  // namespace render
