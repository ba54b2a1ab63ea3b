/*
 * Turns UI draw items, world health bars and a drag stick into ImGui draw list calls. Most images
 * become convex parts in a unit square, which are cut by the fill's half-planes, mapped through
 * the item's corners to screen pixels and handed to FillScreen. Rings with no fill or a radial
 * one, and text, skip that path and go straight to the draw list. Begin stores the draw list,
 * fonts, screen height and scale the drawing methods share, so it must run before them. Screen
 * pixels have y up and draw units have y down, so conversions subtract y from the screen height
 * before scaling.
 */
#include "render/ui_painter.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <string_view>

#include "engine/core/runtime.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/input/joystick.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/ui/health_bar.h"
#include "engine/view/camera.h"
#include "render/imgui_layer.h"

namespace render {

using engine::UiDrawItem;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

using namespace engine::IconGeometry;

// Alpha passes through unchanged. A channel of 0.5 becomes 0.31 with shade 0.62 and 0.65 with
// shade -0.3; shades above 1 brighten, capped at 1.
Vec4 Shaded(Vec4 color, float shade) {
  // Below zero: that much of the way to white (highlights and glyphs on a coloured badge).
  if (shade < 0.0f) return Vec4(glm::mix(Vec3(color), Vec3(1.0f), std::min(-shade, 1.0f)), color.a);
  return Vec4(glm::min(Vec3(color) * shade, Vec3(1.0f)), color.a);
}

ImU32 ToImColor(Vec4 c) {
  // IM_COL32 packs the channels by shifting, so a value past 255 would spill into its neighbour.
  c = glm::clamp(c, Vec4(0.0f), Vec4(1.0f));
  return IM_COL32(static_cast<int>(c.r * 255.0f + 0.5f), static_cast<int>(c.g * 255.0f + 0.5f),
                  static_cast<int>(c.b * 255.0f + 0.5f), static_cast<int>(c.a * 255.0f + 0.5f));
}

}  // namespace

// Walks the edges once, keeping each corner on the inner side and adding a point where an edge
// crosses the line. The result may be empty or have repeated points.
Polygon ClipHalfPlane(const Polygon& polygon, Vec2 point, Vec2 normal) {
  Polygon out;
  if (polygon.empty()) return out;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Vec2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    const float da = glm::dot(a - point, normal), db = glm::dot(b - point, normal);
    if (da >= 0.0f) out.push_back(a);
    // The two distances lie on different sides here, so da - db can't be zero. Cutting the edge
    // (0,0)-(1,0) at x = 0.25 with the left side kept gives da 0.25, db -0.75 and a crossing a
    // quarter of the way along.
    if ((da >= 0.0f) != (db >= 0.0f)) out.push_back(a + (b - a) * (da / (da - db)));
  }
  return out;
}

// A full image gets one region without planes, which cuts nothing; an empty list means nothing is
// drawn.
std::vector<FillRegion> FillRegions(const UiDrawItem& item) {
  if (!item.filled || item.fillAmount >= 1.0f) return {FillRegion{}};
  // NaN fails the >= 1 test above and ends up as 0 here.
  const float fill = std::isfinite(item.fillAmount) ? item.fillAmount : 0.0f;
  if (fill <= 0.0f) return {};
  switch (item.fillMethod) {
    case engine::FillMethod::Horizontal:
      // Origin 0 keeps x up to fill, any other origin keeps the far end: a fill of 0.25 leaves x
      // from 0 to 0.25 or from 0.75 to 1.
      if (item.fillOrigin == 0) return {FillRegion{{{Vec2(fill, 0.0f), Vec2(-1.0f, 0.0f)}}}};
      return {FillRegion{{{Vec2(1.0f - fill, 0.0f), Vec2(1.0f, 0.0f)}}}};
    case engine::FillMethod::Vertical:
      if (item.fillOrigin == 0) return {FillRegion{{{Vec2(0.0f, fill), Vec2(0.0f, -1.0f)}}}};
      return {FillRegion{{{Vec2(0.0f, 1.0f - fill), Vec2(0.0f, 1.0f)}}}};
    case engine::FillMethod::Radial360: break;
  }
  // A sweep around the centre from the origin side (bottom, right, top, left), in wedges of at
  // most a quarter turn so that each one is convex.
  const float starts[] = {-0.5f * kPi, 0.0f, 0.5f * kPi, kPi};
  const float start = starts[std::clamp(item.fillOrigin, 0, 3)];
  // With y up, positive angles turn counter-clockwise, so a clockwise fill needs a negative sweep.
  const float sweep = 2.0f * kPi * fill * (item.fillClockwise ? -1.0f : 1.0f);
  // A fill of 0.6 is 2.4 quarter turns and takes 3 wedges. The small subtraction stops rounding
  // error from turning an exact quarter into two, and the max keeps one wedge for a tiny fill.
  const int wedges = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (0.5f * kPi) - 1e-4f)));
  const Vec2 c(0.5f);
  std::vector<FillRegion> regions;
  for (int w = 0; w < wedges; ++w) {
    float a = start + sweep * static_cast<float>(w) / static_cast<float>(wedges);
    float b = start + sweep * static_cast<float>(w + 1) / static_cast<float>(wedges);
    if (a > b) std::swap(a, b);  // now counter-clockwise from a to b
    // Neighbouring wedges overlap a hair so their soft edges don't leave a seam between them.
    if (w > 0) {
      // After the swap, a clockwise sweep meets the earlier wedge at b instead of a, so b is the
      // end to widen.
      if (sweep > 0) a -= 0.004f;  // the edge shared with the wedge before
      else b += 0.004f;
    }
    const Vec2 da(std::cos(a), std::sin(a)), db(std::cos(b), std::sin(b));
    // Both planes pass through the centre: the first keeps what lies counter-clockwise of a, the
    // second what lies clockwise of b. The wedge has no outer limit, as the shape being cut
    // supplies it.
    regions.push_back(FillRegion{{{c, Vec2(-da.y, da.x)}, {c, Vec2(db.y, -db.x)}}});
  }
  return regions;
}

// --- Painter --------------------------------------------------------------------------------

void UiPainter::Begin(ImDrawList* drawList, const ImGuiLayer* fonts, float screenHeight, float pixelsToDraw) {
  // Only pointers are kept, so the draw list and fonts must outlive the drawing calls that follow.
  _drawList = drawList;
  _fonts = fonts;
  _screenHeight = screenHeight;
  _scale = pixelsToDraw;
}

void UiPainter::Draw(const UiDrawItem& item) {
  if (item.color.a <= 0.002f) return;
  // The clip rect is pushed before the ReachesClip test because that test reads the draw list's
  // current one. Flipping y makes clipMax.y the top edge.
  if (item.clipped)
    _drawList->PushClipRect(ImVec2(item.clipMin.x * _scale, (_screenHeight - item.clipMax.y) * _scale),
                            ImVec2(item.clipMax.x * _scale, (_screenHeight - item.clipMin.y) * _scale), true);
  // The draw list culls text by lines itself.
  if (item.kind == engine::UiDrawKind::Text) DrawText(item);
  else if (ReachesClip(item)) DrawImage(item);
  if (item.clipped) _drawList->PopClipRect();
}

bool UiPainter::ReachesClip(const UiDrawItem& item) const {
  // The lip or a pressed face can leave the item's bounds. The margin goes on all four sides
  // because its direction follows the item's own down axis, which may be rotated.
  const float lip = item.isButton ? kMaxLipPixels : 0.0f;
  return Overlaps(ImVec2((item.min.x - lip) * _scale, (_screenHeight - item.max.y - lip) * _scale),
                  ImVec2((item.max.x + lip) * _scale, (_screenHeight - item.min.y + lip) * _scale));
}

bool UiPainter::Overlaps(ImVec2 low, ImVec2 high) const {
  const ImVec2 clipLow = _drawList->GetClipRectMin(), clipHigh = _drawList->GetClipRectMax();
  return high.x > clipLow.x && low.x < clipHigh.x && high.y > clipLow.y && low.y < clipHigh.y;
}

void UiPainter::FillScreen(const Polygon& screen, Vec4 color) {
  if (screen.size() < 3) return;
  std::vector<ImVec2> points;
  points.reserve(screen.size());
  for (const Vec2& p : screen) points.emplace_back(p.x * _scale, (_screenHeight - p.y) * _scale);
  // ImGui's anti-aliasing fringe wants clockwise on screen, which is counter-clockwise with y up.
  float area = 0.0f;
  // Sums twice the signed area of the y-up points; positive means counter-clockwise. A mirrored
  // item comes out negative and has its points reversed.
  for (size_t i = 0; i < screen.size(); ++i) {
    const Vec2 a = screen[i], b = screen[(i + 1) % screen.size()];
    area += a.x * b.y - b.x * a.y;
  }
  if (area < 0.0f) std::reverse(points.begin(), points.end());
  _drawList->AddConvexPolyFilled(points.data(), static_cast<int>(points.size()), ToImColor(color));
}

// Corner 0 is the local origin, corner 3 the end of the x axis and corner 1 the end of the y axis,
// so rotated items work too. Parts are drawn in list order, later ones over earlier ones.
void UiPainter::FillLocal(const UiDrawItem& item, const std::vector<Part>& parts, const std::vector<FillRegion>& fill,
                          Vec4 color, Vec2 offsetPixels) {
  const Vec2 origin = item.corners[0];
  const Vec2 right = item.corners[3] - item.corners[0];
  const Vec2 up = item.corners[1] - item.corners[0];
  for (const Part& part : parts) {
    for (const FillRegion& region : fill) {
      // A fresh copy for each region, since the planes of one wedge must not cut the next.
      Polygon clipped = part.polygon;
      for (const auto& [point, normal] : region.planes) clipped = ClipHalfPlane(clipped, point, normal);
      if (clipped.size() < 3) continue;
      for (Vec2& p : clipped) p = origin + right * p.x + up * p.y + offsetPixels;
      FillScreen(clipped, Shaded(color * part.tint, part.shade));
    }
  }
}

std::vector<UiPainter::Part> UiPainter::ShapeParts(const UiDrawItem& item, engine::IconShape shape,
                                                   const engine::Icon* icon) {
  const float width = glm::length(item.corners[3] - item.corners[0]);
  const float height = glm::length(item.corners[1] - item.corners[0]);
  std::vector<Part> parts;
  switch (shape) {
    case engine::IconShape::RoundedRect: {
      const float side = std::min(width, height);
      // The radius is in pixels and is divided by width and height separately so corners stay
      // round once the unit square is stretched. At 200 by 50 with one pixel per unit, r is 11 and
      // the local radii are 0.055 and 0.22.
      const float r = std::min(side * 0.22f, 22.0f * item.pixelsPerUnit * 2.0f);
      parts.push_back({RoundedBox(0, 0, 1, 1, Vec2(r / width, r / height)), 1.0f});
      break;
    }
    case engine::IconShape::Rect: parts.push_back({Box(0, 0, 1, 1), 1.0f}); break;
    case engine::IconShape::Ellipse: parts.push_back({Ellipse(Vec2(0.5f), Vec2(0.5f)), 1.0f}); break;
    case engine::IconShape::Ring: {
      // A ring isn't convex, so it is split into 40 quads that can each be clipped, as a
      // horizontal or vertical fill needs. The radii 0.36 and 0.5 match the 0.14 thickness in
      // DrawRing.
      constexpr int kSegments = 40;
      for (int i = 0; i < kSegments; ++i) {
        const float a0 = 2.0f * kPi * static_cast<float>(i) / kSegments;
        const float a1 = 2.0f * kPi * static_cast<float>(i + 1) / kSegments;
        const Vec2 d0(std::cos(a0), std::sin(a0)), d1(std::cos(a1), std::sin(a1));
        parts.push_back({{Vec2(0.5f) + d0 * 0.36f, Vec2(0.5f) + d0 * 0.5f, Vec2(0.5f) + d1 * 0.5f,
                          Vec2(0.5f) + d1 * 0.36f},
                         1.0f});
      }
      break;
    }
    case engine::IconShape::Parts: {
      if (icon == nullptr) break;
      // Icons keep their proportions in the middle square of the rect.
      const float side = std::min(width, height);
      // In a 200 by 100 rect the scale is (0.5, 1) and the origin (0.25, 0), which centres a 100
      // pixel square.
      const Vec2 scale = icon->keepAspect ? Vec2(side / width, side / height) : Vec2(1.0f);
      const Vec2 origin = (Vec2(1.0f) - scale) * 0.5f;
      for (const engine::IconPart& part : icon->parts) {
        Polygon p = part.polygon;
        for (Vec2& v : p) v = origin + v * scale;
        parts.push_back({std::move(p), part.shade, part.tint});
      }
      break;
    }
  }
  return parts;
}

Vec4 UiPainter::ImageColor(const UiDrawItem& item) {
  Vec4 color = item.color;
  if (item.isButton && !item.interactable) {
    // Greyed: most of the colour goes, the button reads as there but unavailable.
    const float grey = glm::dot(Vec3(color), Vec3(0.299f, 0.587f, 0.114f));
    // Pure red has a grey of 0.299 and becomes about (0.51, 0.21, 0.21).
    color = Vec4(glm::mix(Vec3(color), Vec3(grey), 0.7f), color.a);
  }
  return color;
}

// The lip goes down first so that the face covers all but its lower edge. Both use the same fill
// regions and are cut alike.
void UiPainter::FillWithLip(const UiDrawItem& item, const std::vector<Part>& parts, Vec4 color) {
  const std::vector<FillRegion> fill = FillRegions(item);
  Vec2 offset(0.0f);
  if (item.isButton) {
    const float height = glm::length(item.corners[1] - item.corners[0]);
    const Vec2 down = -glm::normalize(item.corners[1] - item.corners[0]);
    // A height of 100 gives a lip of 7 pixels; 20 is raised to 2 and 200 is held at 10.
    // ReachesClip relies on that upper limit.
    const float lip = std::clamp(height * 0.07f, 2.0f, kMaxLipPixels);
    if (item.pressed) {
      // The pressed face sinks over 0.6 of the lip's depth, 4.2 pixels for a lip of 7.
      offset = down * lip * 0.6f;
    } else {
      FillLocal(item, parts, fill, Vec4(Vec3(color) * 0.62f, color.a), down * lip);
    }
  }
  FillLocal(item, parts, fill, color, offset);
}

void UiPainter::DrawImage(const UiDrawItem& item) {
  const float width = glm::length(item.corners[3] - item.corners[0]);
  const float height = glm::length(item.corners[1] - item.corners[0]);
  // Besides skipping specks, this keeps later divisions by width and height, and the normalised up
  // axis, well defined.
  if (width < 0.5f || height < 0.5f) return;
  const engine::Icon* icon = item.kind == engine::UiDrawKind::RawImage ? nullptr : engine::IconTable::ForSprite(item.sprite);
  engine::IconShape shape = icon != nullptr ? icon->shape : engine::IconShape::RoundedRect;
  if (item.kind == engine::UiDrawKind::RawImage) shape = engine::IconShape::Rect;
  // One stroke along the ring (cut to the sweep of a radial fill) keeps it free of seams.
  if (shape == engine::IconShape::Ring && item.kind == engine::UiDrawKind::Image &&
      (!item.filled || item.fillMethod == engine::FillMethod::Radial360)) {
    DrawRing(item, std::min(width, height));
    return;
  }
  FillWithLip(item, ShapeParts(item, shape, icon), ImageColor(item));
}

void UiPainter::DrawRing(const UiDrawItem& item, float side) {
  const float fill = item.filled ? (std::isfinite(item.fillAmount) ? std::clamp(item.fillAmount, 0.0f, 1.0f) : 0.0f) : 1.0f;
  if (fill <= 0.0f) return;
  const Vec2 center = (item.corners[0] + item.corners[2]) * 0.5f;
  const float thickness = side * 0.14f;
  // A stroke is centred on its path, so the path is pulled in by half the thickness. With a side
  // of 100 the thickness is 14 and the radius 43, which puts the outer edge at 50.
  const float radius = side * 0.5f - thickness * 0.5f;
  // The draw list's y grows downwards, so its angles turn the other way round.
  const float starts[] = {0.5f * kPi, 0.0f, -0.5f * kPi, kPi};
  const float start = item.filled ? starts[std::clamp(item.fillOrigin, 0, 3)] : 0.0f;
  const float sweep = 2.0f * kPi * fill * (item.fillClockwise ? 1.0f : -1.0f);
  const ImVec2 c(center.x * _scale, (_screenHeight - center.y) * _scale);
  _drawList->PathClear();
  _drawList->PathArcTo(c, radius * _scale, start, start + sweep, 64);
  // A full ring is closed so its ends join; closing a partial one would stroke a straight line
  // between them.
  _drawList->PathStroke(ToImColor(item.color), fill >= 1.0f ? ImDrawFlags_Closed : 0, thickness * _scale);
}

void UiPainter::DrawText(const UiDrawItem& item) {
  if (item.text.empty() || _fonts == nullptr || item.pixelFontSize <= 0.5f) return;
  ImFont* font = _fonts->GameFont(item.pixelFontSize);
  const float size = item.pixelFontSize * _scale;
  // The wrapping call takes a factor relative to the font's own size, while measuring and drawing
  // take the final size.
  const float scale = size / font->FontSize;
  const float left = item.min.x * _scale, right = item.max.x * _scale;
  const float top = (_screenHeight - item.max.y) * _scale, bottom = (_screenHeight - item.min.y) * _scale;
  const float wrap = right - left;

  // Lines after wrapping at the rect's width (text overflows downwards, never sideways).
  struct Line {
    // Both pointers look into item.text, which must stay unchanged until the lines are drawn.
    const char* begin;
    const char* end;
    float width;
  };
  std::vector<Line> lines;
  const char* text = item.text.c_str();
  const char* end = text + item.text.size();
  const char* p = text;
  // The test includes end so that a trailing newline still yields an empty last line: "a\n" makes
  // two lines.
  while (p <= end) {
    const char* paragraphEnd = std::find(p, end, '\n');
    const char* lineStart = p;
    // Runs at least once, so an empty paragraph still takes up a line.
    do {
      const char* lineEnd = wrap > 1.0f ? font->CalcWordWrapPositionA(scale, lineStart, paragraphEnd, wrap) : paragraphEnd;
      // Without this step lineStart would not advance and the loop would never end.
      if (lineEnd == lineStart && lineEnd < paragraphEnd) ++lineEnd;  // a glyph wider than the rect
      const float width = font->CalcTextSizeA(size, FLT_MAX, 0.0f, lineStart, lineEnd).x;
      lines.push_back({lineStart, lineEnd, width});
      // Spaces after a break are skipped so that they don't shift the next line or count in its
      // width.
      lineStart = lineEnd;
      while (lineStart < paragraphEnd && *lineStart == ' ') ++lineStart;
    } while (lineStart < paragraphEnd);
    // Steps over the newline; after the last paragraph p becomes end + 1, which ends the loop.
    p = paragraphEnd + 1;
  }
  const float lineHeight = size;
  const float blockHeight = lineHeight * static_cast<float>(lines.size());
  const int anchor = static_cast<int>(item.alignment);
  // Alignments run row by row, so 5 is row 1, column 2: middle right.
  const int row = anchor / 3, column = anchor % 3;  // 0 upper/left, 1 middle/center, 2 lower/right
  float y = row == 0 ? top : row == 1 ? (top + bottom - blockHeight) * 0.5f : bottom - blockHeight;
  const ImU32 color = ToImColor(item.color);
  // The shadow's alpha follows the text's, so a fading label takes its shadow with it.
  const ImU32 shadow = ToImColor(Vec4(0.05f, 0.08f, 0.16f, item.color.a * 0.45f));
  const float drop = std::max(1.0f, size * 0.06f);
  for (const Line& line : lines) {
    const float x = column == 0 ? left : column == 1 ? (left + right - line.width) * 0.5f : right - line.width;
    _drawList->AddText(font, size, ImVec2(x, y + drop), shadow, line.begin, line.end);
    _drawList->AddText(font, size, ImVec2(x, y), color, line.begin, line.end);
    y += lineHeight;
  }
}

// Casts a ray from the camera to just short of the bar, ignoring triggers, and judges the hit it
// returns.
bool HealthBarHidden(const engine::Camera& camera, const engine::HealthBar& bar) {
  const Vec3 eye = camera.transform().Position();
  const Vec3 toBar = bar.transform().Position() - eye;
  const float distance = glm::length(toBar);
  // Too close to get a direction by dividing by the distance.
  if (distance < 1e-3f) return false;
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(eye, toBar / distance, hit, distance - 0.05f, engine::kDefaultRaycastLayers,
                                engine::QueryTriggerInteraction::Ignore))
    return false;
  // The shapes of the bar's own unit or tower do not hide it.
  const engine::Transform* owner = bar.transform().Parent();
  // A bar without a parent has no shapes to exempt, so whatever was hit hides it.
  return owner == nullptr || hit.collider == nullptr || !hit.collider->transform().IsChildOf(*owner);
}

void UiPainter::DrawHealthBars(const engine::Camera& camera) {
  const float screenHeight = static_cast<float>(engine::Screen::Height());
  for (engine::HealthBar* bar : engine::FindObjectsOfType<engine::HealthBar>()) {
    if (!bar->IsActiveAndEnabled()) continue;
    const engine::Vec3 screen = camera.WorldToScreenPoint(bar->transform().Position());
    if (screen.z <= camera.NearClipPlane()) continue;  // behind the camera
    // Pixels per world unit at the bar's depth, so it shrinks with distance like the world.
    const float perUnit = camera.Orthographic()
                              ? screenHeight / (2.0f * camera.OrthographicSize())
                              : screenHeight / (2.0f * std::tan(glm::radians(camera.FieldOfView()) * 0.5f) * screen.z);
    // At 1000 pixels high, a 60 degree view and depth 10, perUnit is about 86.6, and twice the
    // depth halves it. The floor keeps distant bars at least 6 by 3 pixels.
    const Vec2 size = glm::max(bar->Size() * perUnit, Vec2(6.0f, 3.0f));
    const Vec2 min(screen.x - size.x * 0.5f, screen.y - size.y * 0.5f);
    const float fill = bar->ShownFill();
    const float radius = size.y * 0.5f * _scale;
    const ImVec2 a(min.x * _scale, (screenHeight - min.y - size.y) * _scale);
    const ImVec2 b((min.x + size.x) * _scale, (screenHeight - min.y) * _scale);
    const float border = std::max(1.0f, size.y * 0.18f) * _scale;
    const ImVec2 outerA(a.x - border, a.y - border), outerB(b.x + border, b.y + border);
    // The cheap box test comes first and spares bars outside the clip rect the raycast below.
    if (!Overlaps(outerA, outerB)) continue;
    if (HealthBarHidden(camera, *bar)) continue;  // behind a body, a tower, the ground or under the sea
    // Adding the border to the radius keeps the outer corners concentric with the inner ones.
    _drawList->AddRectFilled(outerA, outerB, ToImColor(bar->BackgroundColor()), radius + border);
    if (fill > 0.0f) {
      const ImVec2 fillEnd(a.x + (b.x - a.x) * fill, b.y);
      _drawList->AddRectFilled(a, fillEnd, ToImColor(bar->FillColor()), radius);
      // A lighter top half gives the bar some body.
      const Vec4 light = Shaded(bar->FillColor(), -0.3f);
      // Drawn over the fill and cut at the same right end. Only the top corners are rounded, so
      // its lower edge runs straight across the bar.
      _drawList->AddRectFilled(a, ImVec2(fillEnd.x, a.y + (b.y - a.y) * 0.45f), ToImColor(light), radius,
                               ImDrawFlags_RoundCornersTop);
    }
  }
}

void UiPainter::DrawJoystick(const engine::Joystick& joystick) {
  if (!joystick.IsActiveAndEnabled() || !joystick.Dragging()) return;
  auto toDraw = [&](Vec2 p) { return ImVec2(p.x * _scale, (_screenHeight - p.y) * _scale); };
  const float radius = joystick.Radius() * _scale;
  const ImVec2 origin = toDraw(joystick.Origin()), knob = toDraw(joystick.HandlePosition());
  // Disc, rim and knob are drawn in that order so the knob ends up on top. Rim and knob scale with
  // the radius: 50 units give a rim of 3 and a knob of 21.
  _drawList->AddCircleFilled(origin, radius, ToImColor(Vec4(0.05f, 0.1f, 0.2f, 0.28f)), 48);
  _drawList->AddCircle(origin, radius, ToImColor(Vec4(1.0f, 1.0f, 1.0f, 0.55f)), 48, std::max(2.0f, radius * 0.06f));
  _drawList->AddCircleFilled(knob, radius * 0.42f, ToImColor(Vec4(1.0f, 1.0f, 1.0f, 0.85f)), 32);
}

}  // namespace render
