#pragma once
// One UI element as the renderer draws it this frame. UiSystem::BuildDrawList gives them in
// draw order (first is at the back).

#include <array>
#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/ui_types.h"

namespace engine {

class Graphic;

enum class UiDrawKind { Image, RawImage, Text };

struct UiDrawItem {
  UiDrawKind kind = UiDrawKind::Image;
  Handle<Graphic> graphic;
  int order = 0;          // position in the draw list
  int sortingOrder = 0;   // of the element's canvas

  /// The rect's corners in screen pixels (origin bottom-left, y up; a renderer with a top-left
  /// origin uses Screen::Height() - y): bottom-left, top-left, top-right, bottom-right. They
  /// follow the element's rotation and scale.
  std::array<Vec2, 4> corners{};
  /// Axis-aligned bounds of the corners.
  Vec2 min{0.0f}, max{0.0f};
  /// Set when the element's canvas covers only part of the screen (a portrait column in a
  /// landscape window): nothing of it is drawn outside [clipMin, clipMax], screen pixels.
  bool clipped = false;
  Vec2 clipMin{0.0f}, clipMax{0.0f};
  /// Screen pixels per reference unit, along the rect's vertical edge.
  float pixelsPerUnit = 1.0f;

  /// The element's colour, tinted by its button's look, with its alpha multiplied by every
  /// canvas group above it.
  Vec4 color{1.0f};

  // Text.
  std::string text;
  int fontSize = 0;           // reference units
  float pixelFontSize = 0.0f; // screen pixels
  TextAnchor alignment = TextAnchor::MiddleCenter;

  // Image (sprite name) and RawImage (texture name); empty: a plain rectangle of the colour.
  std::string sprite;
  Vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};
  bool filled = false;        // draw only fillAmount of it, cut by fillMethod
  FillMethod fillMethod = FillMethod::Radial360;
  float fillAmount = 1.0f;    // 1 when not filled
  int fillOrigin = 0;
  bool fillClockwise = true;

  // The look of a button's target graphic (the colour already carries the tint).
  bool isButton = false;
  bool pressed = false;
  bool interactable = true;
};

}  // namespace engine
