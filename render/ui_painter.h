#pragma once
// Draws the UI model (engine/ui's draw list) and the world's health bars with ImGui draw lists,
// on top of the 3D view.
//
// Images have no pixels of their own: an image is drawn as its colour in a shape chosen by its
// sprite name. The name is split into words ("CoinIcon", "coin_icon": coin, icon) and the first
// row below with a matching word wins. A word matches an entry equal to it or its plural, and
// entries of four letters or more also any longer word they start ("rectangle"). Text labels
// use the bold DejaVu Sans at their pixel size, with a soft drop shadow.
//
//   square, rect, white        sharp rectangle
//   ring, outline              ring
//   coin, gold, money          coin
//   iron, ingot                iron bar
//   stone, rock                stone
//   wood, log                  log
//   star                       star
//   arrow                      arrow pointing up
//   hand, finger, tap          tapping hand
//   video, ad, play            play button
//   check, tick, ok            tick
//   cross, close               cross
//   sword, warrior             sword
//   bow, archer                bow
//   spear, spearman            spear
//   circle, round, dot, knob   ellipse
//   anything else, or none     rounded rectangle
//
// Fills cut every shape: horizontal and vertical from their origin edge, radial as a sweep
// around the centre. A button's target graphic sits on a darker lip that disappears while it
// is pressed; one that is not interactable is drawn greyed.

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/ui_draw_item.h"

struct ImDrawList;

namespace engine {
class Camera;
class Joystick;
}

namespace render {

class ImGuiLayer;

/// A point or polygon in screen pixels with the origin at the bottom-left, y up.
using Polygon = std::vector<engine::Vec2>;

/// The shape that a sprite name selects (see the table above).
enum class SpriteShape {
  RoundedRect, Rect, Ellipse, Ring, Coin, Iron, Stone, Wood, Star, Arrow, Hand, Play, Check, Cross, Sword, Bow, Spear
};
SpriteShape ShapeForSprite(const std::string& sprite);
/// The lower-case words of a sprite name.
std::vector<std::string> SpriteWords(const std::string& sprite);

/// Clips a convex polygon to the half-plane where dot(p - point, normal) >= 0.
Polygon ClipHalfPlane(const Polygon& polygon, engine::Vec2 point, engine::Vec2 normal);

/// The parts of a filled image's local square [0, 1]^2 that remain visible, as convex regions
/// given by their half-planes (point, inward normal) in the same local space.
struct FillRegion {
  std::vector<std::pair<engine::Vec2, engine::Vec2>> planes;
};
std::vector<FillRegion> FillRegions(const engine::UiDrawItem& item);

class UiPainter {
 public:
  /// `pixelsToDraw` converts screen pixels to the draw list's units (ImGui's points).
  void Begin(ImDrawList* drawList, const ImGuiLayer* fonts, float screenHeight, float pixelsToDraw);
  void Draw(const engine::UiDrawItem& item);
  /// Every active health bar in the scene, facing `camera`, behind the UI.
  void DrawHealthBars(const engine::Camera& camera);
  /// The floating stick while a finger drags it: a soft ring where the drag began and the knob
  /// under the finger.
  void DrawJoystick(const engine::Joystick& joystick);

 private:
  struct Part {
    Polygon polygon;  // convex, in the item's local square [0, 1]^2 (y up)
    float shade;      // multiplies the colour's brightness
  };

  void DrawImage(const engine::UiDrawItem& item);
  void DrawText(const engine::UiDrawItem& item);
  void DrawRing(const engine::UiDrawItem& item, float side);
  void FillLocal(const engine::UiDrawItem& item, const std::vector<Part>& parts, const std::vector<FillRegion>& fill,
                 engine::Vec4 color, engine::Vec2 offsetPixels);
  void FillScreen(const Polygon& screen, engine::Vec4 color);

  ImDrawList* _drawList = nullptr;
  const ImGuiLayer* _fonts = nullptr;
  float _screenHeight = 1.0f;
  float _scale = 1.0f;
};

}  // namespace render
