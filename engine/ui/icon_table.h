#pragma once
// Named pictures for UI images. An image has no pixels of its own: it is drawn as its colour in
// the shape its sprite name picks from this table. The game registers its icons once (each as a
// few convex polygons in a unit square, y up); the renderer draws whatever the table holds.
//
// A sprite name is split into words ("CoinIcon", "coin_icon": coin, icon) and the first entry,
// in the order they were registered, with a matching word wins. A word matches a key equal to it
// or its plural, and keys of four letters or more also any longer word they start ("rectangle").
// A name that matches nothing is drawn as a rounded rectangle.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

/// The shapes the renderer draws by itself; `Parts` draws the entry's polygons.
enum class IconShape { Parts, RoundedRect, Rect, Ellipse, Ring };

struct IconPart {
  std::vector<Vec2> polygon;  // convex, in the unit square [0, 1]^2 (y up)
  /// Multiplies the colour's brightness; below zero, that much of the way to white.
  float shade = 1.0f;
  /// Multiplies the image's colour: a white image shows the icon's own colours.
  Vec4 tint{1.0f};
};

struct Icon {
  std::string name;
  IconShape shape = IconShape::Parts;
  std::vector<IconPart> parts;
  /// Kept square in the middle of the image's rect (the built-in shapes stretch with it).
  bool keepAspect = true;
};

/// Outlines in the unit square for building icons (and the renderer's own shapes).
namespace IconGeometry {
std::vector<Vec2> Box(float x0, float y0, float x1, float y1);
/// Clockwise, `segments` points.
std::vector<Vec2> Ellipse(Vec2 center, Vec2 radius, int segments = 40);
/// Corner radii per axis, so a rounded corner stays round on a long thin rect.
std::vector<Vec2> RoundedBox(float x0, float y0, float x1, float y1, Vec2 radius);
/// A thick straight stroke from a to b.
std::vector<Vec2> Stroke(Vec2 a, Vec2 b, float width);
}  // namespace IconGeometry

class IconTable {
 public:
  /// Adds an entry picked by any of `keys`, after those already there; one with the same name
  /// is replaced in place. The built-in rectangle ("square", "rect", "white") and ring ("ring",
  /// "outline") are tried before every registered entry, the ellipse ("circle", "round", "dot",
  /// "knob") after them.
  static void Register(Icon icon, std::vector<std::string> keys);
  /// The entry a sprite name picks, or null (a rounded rectangle).
  static const Icon* ForSprite(const std::string& sprite);
  /// The entry of this name, or null.
  static const Icon* Named(std::string_view name);
  /// Back to the built-in shapes only.
  static void Clear();

  /// The lower-case words of a sprite name.
  static std::vector<std::string> Words(const std::string& sprite);

 private:
  struct Entry {
    Icon icon;
    std::vector<std::string> keys;
  };
  static std::vector<Entry>& Entries();
  static std::vector<Entry> BuiltIns();
};

}  // namespace engine
