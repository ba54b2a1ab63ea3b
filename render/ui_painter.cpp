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

// --- Shapes in a local square [0, 1]^2, y up ------------------------------------------------

Polygon Box(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}; }

Polygon Ellipse(Vec2 center, Vec2 radius, int segments = 40) {
  Polygon p;
  for (int i = 0; i < segments; ++i) {
    const float a = -2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);  // clockwise
    p.push_back(center + Vec2(std::cos(a), std::sin(a)) * radius);
  }
  return p;
}

// Corner radii are given per axis so a rounded corner stays round on a long thin rect.
Polygon RoundedBox(float x0, float y0, float x1, float y1, Vec2 radius) {
  radius = glm::min(radius, Vec2((x1 - x0) * 0.5f, (y1 - y0) * 0.5f));
  if (radius.x <= 1e-4f || radius.y <= 1e-4f) return Box(x0, y0, x1, y1);
  // Counter-clockwise: bottom-left, bottom-right, top-right, top-left corner arcs.
  const std::array<Vec2, 4> centers{Vec2(x0 + radius.x, y0 + radius.y), Vec2(x1 - radius.x, y0 + radius.y),
                                    Vec2(x1 - radius.x, y1 - radius.y), Vec2(x0 + radius.x, y1 - radius.y)};
  constexpr int kSteps = 6;
  Polygon p;
  for (int c = 0; c < 4; ++c)
    for (int s = 0; s <= kSteps; ++s) {
      const float a = kPi * (1.0f + 0.5f * static_cast<float>(c)) + kPi * 0.5f * static_cast<float>(s) / kSteps;
      p.push_back(centers[c] + Vec2(std::cos(a), std::sin(a)) * radius);
    }
  return p;
}

// A thick straight stroke from a to b.
Polygon Stroke(Vec2 a, Vec2 b, float width) {
  const Vec2 d = glm::normalize(b - a);
  const Vec2 n(-d.y * width * 0.5f, d.x * width * 0.5f);
  return {a - n, b - n, b + n, a + n};
}

Vec4 Shaded(Vec4 color, float shade) {
  // Below zero: that much of the way to white (highlights and glyphs on a coloured badge).
  if (shade < 0.0f) return Vec4(glm::mix(Vec3(color), Vec3(1.0f), std::min(-shade, 1.0f)), color.a);
  return Vec4(glm::min(Vec3(color) * shade, Vec3(1.0f)), color.a);
}

ImU32 ToImColor(Vec4 c) {
  c = glm::clamp(c, Vec4(0.0f), Vec4(1.0f));
  return IM_COL32(static_cast<int>(c.r * 255.0f + 0.5f), static_cast<int>(c.g * 255.0f + 0.5f),
                  static_cast<int>(c.b * 255.0f + 0.5f), static_cast<int>(c.a * 255.0f + 0.5f));
}

}  // namespace

std::vector<std::string> SpriteWords(const std::string& sprite) {
  std::vector<std::string> words;
  std::string word;
  auto flush = [&] {
    if (!word.empty()) words.push_back(std::move(word));
    word.clear();
  };
  for (size_t i = 0; i < sprite.size(); ++i) {
    const auto c = static_cast<unsigned char>(sprite[i]);
    if (!std::isalpha(c)) {
      flush();
      continue;
    }
    // "CoinIcon", "UIButton": a capital after a lower-case letter, or before one, starts a word.
    const bool upper = std::isupper(c) != 0;
    const bool afterLower = i > 0 && std::islower(static_cast<unsigned char>(sprite[i - 1])) != 0;
    const bool beforeLower = i + 1 < sprite.size() && std::islower(static_cast<unsigned char>(sprite[i + 1])) != 0;
    const bool afterUpper = i > 0 && std::isupper(static_cast<unsigned char>(sprite[i - 1])) != 0;
    if (upper && (afterLower || (afterUpper && beforeLower))) flush();
    word.push_back(static_cast<char>(std::tolower(c)));
  }
  flush();
  return words;
}

SpriteShape ShapeForSprite(const std::string& sprite) {
  const std::vector<std::string> words = SpriteWords(sprite);
  struct Entry {
    std::initializer_list<std::string_view> words;
    SpriteShape shape;
  };
  static const Entry table[] = {
      {{"square", "rect", "white"}, SpriteShape::Rect},
      {{"ring", "outline"}, SpriteShape::Ring},
      {{"coin", "gold", "money"}, SpriteShape::Coin},
      {{"iron", "ingot"}, SpriteShape::Iron},
      {{"stone", "rock"}, SpriteShape::Stone},
      {{"wood", "log"}, SpriteShape::Wood},
      {{"star"}, SpriteShape::Star},
      {{"arrow"}, SpriteShape::Arrow},
      {{"hand", "finger", "tap"}, SpriteShape::Hand},
      {{"video", "ad", "play"}, SpriteShape::Play},
      {{"check", "tick", "ok"}, SpriteShape::Check},
      {{"cross", "close"}, SpriteShape::Cross},
      {{"sword", "warrior"}, SpriteShape::Sword},
      {{"bow", "archer"}, SpriteShape::Bow},
      {{"spear", "spearman"}, SpriteShape::Spear},
      {{"circle", "round", "dot", "knob"}, SpriteShape::Ellipse},
  };
  // Short entries match only themselves and their plurals ("logs", not "logo"; "ads", not
  // "adventure"); longer ones also lead longer words ("coins", "rectangle", "rounded").
  auto matches = [](const std::string& word, std::string_view entry) {
    if (word == entry) return true;
    if (word.size() <= entry.size() || word.compare(0, entry.size(), entry) != 0) return false;
    const std::string_view rest = std::string_view(word).substr(entry.size());
    return entry.size() >= 4 || rest == "s" || rest == "es";
  };
  for (const Entry& e : table)
    for (const std::string& w : words)
      for (std::string_view entry : e.words)
        if (matches(w, entry)) return e.shape;
  return SpriteShape::RoundedRect;
}

Polygon ClipHalfPlane(const Polygon& polygon, Vec2 point, Vec2 normal) {
  Polygon out;
  if (polygon.empty()) return out;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Vec2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    const float da = glm::dot(a - point, normal), db = glm::dot(b - point, normal);
    if (da >= 0.0f) out.push_back(a);
    if ((da >= 0.0f) != (db >= 0.0f)) out.push_back(a + (b - a) * (da / (da - db)));
  }
  return out;
}

std::vector<FillRegion> FillRegions(const UiDrawItem& item) {
  if (!item.filled || item.fillAmount >= 1.0f) return {FillRegion{}};
  const float fill = std::isfinite(item.fillAmount) ? item.fillAmount : 0.0f;
  if (fill <= 0.0f) return {};
  switch (item.fillMethod) {
    case engine::FillMethod::Horizontal:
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
  const float sweep = 2.0f * kPi * fill * (item.fillClockwise ? -1.0f : 1.0f);
  const int wedges = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (0.5f * kPi) - 1e-4f)));
  const Vec2 c(0.5f);
  std::vector<FillRegion> regions;
  for (int w = 0; w < wedges; ++w) {
    float a = start + sweep * static_cast<float>(w) / static_cast<float>(wedges);
    float b = start + sweep * static_cast<float>(w + 1) / static_cast<float>(wedges);
    if (a > b) std::swap(a, b);  // now counter-clockwise from a to b
    // Neighbouring wedges overlap a hair so their soft edges don't leave a seam between them.
    if (w > 0) {
      if (sweep > 0) a -= 0.004f;  // the edge shared with the wedge before
      else b += 0.004f;
    }
    const Vec2 da(std::cos(a), std::sin(a)), db(std::cos(b), std::sin(b));
    regions.push_back(FillRegion{{{c, Vec2(-da.y, da.x)}, {c, Vec2(db.y, -db.x)}}});
  }
  return regions;
}

// --- Painter --------------------------------------------------------------------------------

void UiPainter::Begin(ImDrawList* drawList, const ImGuiLayer* fonts, float screenHeight, float pixelsToDraw) {
  _drawList = drawList;
  _fonts = fonts;
  _screenHeight = screenHeight;
  _scale = pixelsToDraw;
}

void UiPainter::Draw(const UiDrawItem& item) {
  if (item.color.a <= 0.002f) return;
  if (item.clipped)
    _drawList->PushClipRect(ImVec2(item.clipMin.x * _scale, (_screenHeight - item.clipMax.y) * _scale),
                            ImVec2(item.clipMax.x * _scale, (_screenHeight - item.clipMin.y) * _scale), true);
  if (item.kind == engine::UiDrawKind::Text) DrawText(item);
  else DrawImage(item);
  if (item.clipped) _drawList->PopClipRect();
}

void UiPainter::FillScreen(const Polygon& screen, Vec4 color) {
  if (screen.size() < 3) return;
  std::vector<ImVec2> points;
  points.reserve(screen.size());
  for (const Vec2& p : screen) points.emplace_back(p.x * _scale, (_screenHeight - p.y) * _scale);
  // ImGui's anti-aliasing fringe wants clockwise on screen, which is counter-clockwise with y up.
  float area = 0.0f;
  for (size_t i = 0; i < screen.size(); ++i) {
    const Vec2 a = screen[i], b = screen[(i + 1) % screen.size()];
    area += a.x * b.y - b.x * a.y;
  }
  if (area < 0.0f) std::reverse(points.begin(), points.end());
  _drawList->AddConvexPolyFilled(points.data(), static_cast<int>(points.size()), ToImColor(color));
}

void UiPainter::FillLocal(const UiDrawItem& item, const std::vector<Part>& parts, const std::vector<FillRegion>& fill,
                          Vec4 color, Vec2 offsetPixels) {
  const Vec2 origin = item.corners[0];
  const Vec2 right = item.corners[3] - item.corners[0];
  const Vec2 up = item.corners[1] - item.corners[0];
  for (const Part& part : parts) {
    for (const FillRegion& region : fill) {
      Polygon clipped = part.polygon;
      for (const auto& [point, normal] : region.planes) clipped = ClipHalfPlane(clipped, point, normal);
      if (clipped.size() < 3) continue;
      for (Vec2& p : clipped) p = origin + right * p.x + up * p.y + offsetPixels;
      FillScreen(clipped, Shaded(color, part.shade));
    }
  }
}

void UiPainter::DrawImage(const UiDrawItem& item) {
  const float width = glm::length(item.corners[3] - item.corners[0]);
  const float height = glm::length(item.corners[1] - item.corners[0]);
  if (width < 0.5f || height < 0.5f) return;
  const SpriteShape shape = item.kind == engine::UiDrawKind::RawImage ? SpriteShape::Rect : ShapeForSprite(item.sprite);

  // Icons keep their proportions in the middle square of the rect.
  const float side = std::min(width, height);
  const Vec2 iconScale(side / width, side / height);
  const Vec2 iconOrigin = (Vec2(1.0f) - iconScale) * 0.5f;
  auto icon = [&](Polygon p) {
    for (Vec2& v : p) v = iconOrigin + v * iconScale;
    return p;
  };
  std::vector<Part> parts;
  auto add = [&](Polygon p, float shade = 1.0f) { parts.push_back({icon(std::move(p)), shade}); };
  switch (shape) {
    case SpriteShape::RoundedRect: {
      const float r = std::min(side * 0.22f, 22.0f * item.pixelsPerUnit * 2.0f);
      parts.push_back({RoundedBox(0, 0, 1, 1, Vec2(r / width, r / height)), 1.0f});
      break;
    }
    case SpriteShape::Rect: parts.push_back({Box(0, 0, 1, 1), 1.0f}); break;
    case SpriteShape::Ellipse: parts.push_back({Ellipse(Vec2(0.5f), Vec2(0.5f)), 1.0f}); break;
    case SpriteShape::Ring: {
      // One stroke along the ring (cut to the sweep of a radial fill) keeps it free of seams.
      if (item.kind == engine::UiDrawKind::Image && (!item.filled || item.fillMethod == engine::FillMethod::Radial360)) {
        DrawRing(item, side);
        return;
      }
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
    case SpriteShape::Coin:
      add(Ellipse({0.5f, 0.47f}, {0.47f, 0.45f}), 0.72f);  // the rim seen from below
      add(Ellipse({0.5f, 0.53f}, {0.47f, 0.45f}), 1.0f);
      add(Ellipse({0.5f, 0.53f}, {0.33f, 0.31f}), 0.86f);
      add(Box(0.44f, 0.36f, 0.56f, 0.70f), -0.35f);
      add(Ellipse({0.34f, 0.72f}, {0.07f, 0.05f}), -0.7f);
      break;
    case SpriteShape::Iron:
      add({{0.08f, 0.22f}, {0.26f, 0.62f}, {0.74f, 0.62f}, {0.92f, 0.22f}}, 0.82f);
      add({{0.26f, 0.62f}, {0.34f, 0.76f}, {0.66f, 0.76f}, {0.74f, 0.62f}}, -0.3f);
      add({{0.08f, 0.22f}, {0.92f, 0.22f}, {0.92f, 0.16f}, {0.08f, 0.16f}}, 0.6f);
      break;
    case SpriteShape::Stone:
      add({{0.12f, 0.22f}, {0.06f, 0.5f}, {0.3f, 0.8f}, {0.66f, 0.86f}, {0.92f, 0.56f}, {0.84f, 0.2f}}, 0.85f);
      add({{0.3f, 0.8f}, {0.66f, 0.86f}, {0.6f, 0.58f}, {0.34f, 0.56f}}, -0.25f);
      add({{0.6f, 0.58f}, {0.66f, 0.86f}, {0.92f, 0.56f}}, 1.0f);
      break;
    case SpriteShape::Wood:
      add(RoundedBox(0.06f, 0.28f, 0.84f, 0.72f, {0.06f, 0.06f}), 0.85f);
      add(Ellipse({0.8f, 0.5f}, {0.14f, 0.22f}), -0.35f);
      add(Ellipse({0.8f, 0.5f}, {0.06f, 0.1f}), 0.8f);
      add(Box(0.18f, 0.56f, 0.6f, 0.6f), 0.65f);
      break;
    case SpriteShape::Star: {
      Polygon inner;
      for (int i = 0; i < 5; ++i) {
        const float tip = kPi * 0.5f - 2.0f * kPi * static_cast<float>(i) / 5.0f;
        const float left = tip + kPi / 5.0f, right = tip - kPi / 5.0f;
        const Vec2 c(0.5f, 0.47f);
        const Vec2 pTip = c + Vec2(std::cos(tip), std::sin(tip)) * 0.5f;
        const Vec2 pLeft = c + Vec2(std::cos(left), std::sin(left)) * 0.2f;
        const Vec2 pRight = c + Vec2(std::cos(right), std::sin(right)) * 0.2f;
        add({pLeft, pTip, pRight}, 1.0f);
        inner.push_back(pRight);
      }
      add(inner, 1.0f);
      break;
    }
    case SpriteShape::Arrow:
      add(Box(0.38f, 0.08f, 0.62f, 0.56f));
      add({{0.12f, 0.52f}, {0.5f, 0.94f}, {0.88f, 0.52f}});
      break;
    case SpriteShape::Hand:
      add(RoundedBox(0.28f, 0.08f, 0.78f, 0.5f, {0.12f, 0.12f}));
      add(RoundedBox(0.4f, 0.4f, 0.54f, 0.94f, {0.07f, 0.07f}));
      add(RoundedBox(0.54f, 0.38f, 0.66f, 0.62f, {0.06f, 0.06f}));
      add(RoundedBox(0.66f, 0.36f, 0.78f, 0.58f, {0.06f, 0.06f}));
      add(Stroke({0.32f, 0.3f}, {0.16f, 0.5f}, 0.12f));
      break;
    case SpriteShape::Play:
      add(RoundedBox(0.0f, 0.12f, 1.0f, 0.88f, {0.16f, 0.16f}));
      add({{0.4f, 0.3f}, {0.4f, 0.7f}, {0.7f, 0.5f}}, -0.95f);
      break;
    case SpriteShape::Check:
      add(Stroke({0.12f, 0.5f}, {0.4f, 0.22f}, 0.16f));
      add(Stroke({0.34f, 0.22f}, {0.9f, 0.8f}, 0.16f));
      break;
    case SpriteShape::Cross:
      add(Stroke({0.16f, 0.16f}, {0.84f, 0.84f}, 0.18f));
      add(Stroke({0.16f, 0.84f}, {0.84f, 0.16f}, 0.18f));
      break;
    case SpriteShape::Sword:
      add({{0.44f, 0.32f}, {0.44f, 0.8f}, {0.5f, 0.94f}, {0.56f, 0.8f}, {0.56f, 0.32f}}, -0.45f);
      add(RoundedBox(0.26f, 0.26f, 0.74f, 0.33f, {0.03f, 0.03f}), 0.8f);
      add(Box(0.46f, 0.1f, 0.54f, 0.26f), 0.55f);
      add(Ellipse({0.5f, 0.09f}, {0.06f, 0.05f}), 0.8f);
      break;
    case SpriteShape::Bow: {
      constexpr int kSegments = 12;
      for (int i = 0; i < kSegments; ++i) {
        const float a0 = -0.42f * kPi + 0.84f * kPi * static_cast<float>(i) / kSegments;
        const float a1 = -0.42f * kPi + 0.84f * kPi * static_cast<float>(i + 1) / kSegments;
        const Vec2 c(0.22f, 0.5f);
        const Vec2 d0(std::cos(a0), std::sin(a0)), d1(std::cos(a1), std::sin(a1));
        add({c + d0 * 0.36f, c + d0 * 0.46f, c + d1 * 0.46f, c + d1 * 0.36f}, 0.75f);
      }
      add(Stroke({0.3f, 0.08f}, {0.3f, 0.92f}, 0.025f), -0.8f);
      add(Stroke({0.18f, 0.5f}, {0.88f, 0.5f}, 0.04f), 0.9f);
      add({{0.82f, 0.42f}, {0.96f, 0.5f}, {0.82f, 0.58f}}, -0.4f);
      break;
    }
    case SpriteShape::Spear:
      add(Stroke({0.16f, 0.16f}, {0.7f, 0.7f}, 0.07f), 0.7f);
      add({{0.62f, 0.74f}, {0.92f, 0.92f}, {0.74f, 0.62f}}, -0.45f);
      add({{0.62f, 0.74f}, {0.66f, 0.66f}, {0.74f, 0.62f}}, -0.2f);
      break;
  }

  Vec4 color = item.color;
  if (item.isButton && !item.interactable) {
    // Greyed: most of the colour goes, the button reads as there but unavailable.
    const float grey = glm::dot(Vec3(color), Vec3(0.299f, 0.587f, 0.114f));
    color = Vec4(glm::mix(Vec3(color), Vec3(grey), 0.7f), color.a);
  }
  const std::vector<FillRegion> fill = FillRegions(item);
  Vec2 offset(0.0f);
  if (item.isButton) {
    const Vec2 down = -glm::normalize(item.corners[1] - item.corners[0]);
    const float lip = std::clamp(height * 0.07f, 2.0f, 10.0f);
    if (item.pressed) {
      offset = down * lip * 0.6f;
    } else {
      FillLocal(item, parts, fill, Vec4(Vec3(color) * 0.62f, color.a), down * lip);
    }
  }
  FillLocal(item, parts, fill, color, offset);
}

void UiPainter::DrawRing(const UiDrawItem& item, float side) {
  const float fill = item.filled ? (std::isfinite(item.fillAmount) ? std::clamp(item.fillAmount, 0.0f, 1.0f) : 0.0f) : 1.0f;
  if (fill <= 0.0f) return;
  const Vec2 center = (item.corners[0] + item.corners[2]) * 0.5f;
  const float thickness = side * 0.14f;
  const float radius = side * 0.5f - thickness * 0.5f;
  // The draw list's y grows downwards, so its angles turn the other way round.
  const float starts[] = {0.5f * kPi, 0.0f, -0.5f * kPi, kPi};
  const float start = item.filled ? starts[std::clamp(item.fillOrigin, 0, 3)] : 0.0f;
  const float sweep = 2.0f * kPi * fill * (item.fillClockwise ? 1.0f : -1.0f);
  const ImVec2 c(center.x * _scale, (_screenHeight - center.y) * _scale);
  _drawList->PathClear();
  _drawList->PathArcTo(c, radius * _scale, start, start + sweep, 64);
  _drawList->PathStroke(ToImColor(item.color), fill >= 1.0f ? ImDrawFlags_Closed : 0, thickness * _scale);
}

void UiPainter::DrawText(const UiDrawItem& item) {
  if (item.text.empty() || _fonts == nullptr || item.pixelFontSize <= 0.5f) return;
  ImFont* font = _fonts->GameFont(item.pixelFontSize);
  const float size = item.pixelFontSize * _scale;
  const float scale = size / font->FontSize;
  const float left = item.min.x * _scale, right = item.max.x * _scale;
  const float top = (_screenHeight - item.max.y) * _scale, bottom = (_screenHeight - item.min.y) * _scale;
  const float wrap = right - left;

  // Lines after wrapping at the rect's width (text overflows downwards, never sideways).
  struct Line {
    const char* begin;
    const char* end;
    float width;
  };
  std::vector<Line> lines;
  const char* text = item.text.c_str();
  const char* end = text + item.text.size();
  const char* p = text;
  while (p <= end) {
    const char* paragraphEnd = std::find(p, end, '\n');
    const char* lineStart = p;
    do {
      const char* lineEnd = wrap > 1.0f ? font->CalcWordWrapPositionA(scale, lineStart, paragraphEnd, wrap) : paragraphEnd;
      if (lineEnd == lineStart && lineEnd < paragraphEnd) ++lineEnd;  // a glyph wider than the rect
      const float width = font->CalcTextSizeA(size, FLT_MAX, 0.0f, lineStart, lineEnd).x;
      lines.push_back({lineStart, lineEnd, width});
      lineStart = lineEnd;
      while (lineStart < paragraphEnd && *lineStart == ' ') ++lineStart;
    } while (lineStart < paragraphEnd);
    p = paragraphEnd + 1;
  }
  const float lineHeight = size;
  const float blockHeight = lineHeight * static_cast<float>(lines.size());
  const int anchor = static_cast<int>(item.alignment);
  const int row = anchor / 3, column = anchor % 3;  // 0 upper/left, 1 middle/center, 2 lower/right
  float y = row == 0 ? top : row == 1 ? (top + bottom - blockHeight) * 0.5f : bottom - blockHeight;
  const ImU32 color = ToImColor(item.color);
  const ImU32 shadow = ToImColor(Vec4(0.05f, 0.08f, 0.16f, item.color.a * 0.45f));
  const float drop = std::max(1.0f, size * 0.06f);
  for (const Line& line : lines) {
    const float x = column == 0 ? left : column == 1 ? (left + right - line.width) * 0.5f : right - line.width;
    _drawList->AddText(font, size, ImVec2(x, y + drop), shadow, line.begin, line.end);
    _drawList->AddText(font, size, ImVec2(x, y), color, line.begin, line.end);
    y += lineHeight;
  }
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
    const Vec2 size = glm::max(bar->Size() * perUnit, Vec2(6.0f, 3.0f));
    const Vec2 min(screen.x - size.x * 0.5f, screen.y - size.y * 0.5f);
    const float fill = bar->ShownFill();
    const float radius = size.y * 0.5f * _scale;
    const ImVec2 a(min.x * _scale, (screenHeight - min.y - size.y) * _scale);
    const ImVec2 b((min.x + size.x) * _scale, (screenHeight - min.y) * _scale);
    const float border = std::max(1.0f, size.y * 0.18f) * _scale;
    _drawList->AddRectFilled(ImVec2(a.x - border, a.y - border), ImVec2(b.x + border, b.y + border),
                             ToImColor(bar->BackgroundColor()), radius + border);
    if (fill > 0.0f) {
      const ImVec2 fillEnd(a.x + (b.x - a.x) * fill, b.y);
      _drawList->AddRectFilled(a, fillEnd, ToImColor(bar->FillColor()), radius);
      // A lighter top half gives the bar some body.
      const Vec4 light = Shaded(bar->FillColor(), -0.3f);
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
  _drawList->AddCircleFilled(origin, radius, ToImColor(Vec4(0.05f, 0.1f, 0.2f, 0.28f)), 48);
  _drawList->AddCircle(origin, radius, ToImColor(Vec4(1.0f, 1.0f, 1.0f, 0.55f)), 48, std::max(2.0f, radius * 0.06f));
  _drawList->AddCircleFilled(knob, radius * 0.42f, ToImColor(Vec4(1.0f, 1.0f, 1.0f, 0.85f)), 32);
}

}  // namespace render
