/*
 * Draws the game's icons as lists of filled polygons and hands them to the icon table with the
 * words that pick them. Each icon function fills a Builder and returns its finished Icon by value;
 * the table is what keeps them. Coordinates run from 0 to 1 with y up, and a part added later lies
 * over the earlier ones, so the order of the Add calls is the order from back to front.
 */
#include "content/ui_icons.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "content/palette.h"
#include "engine/ui/icon_table.h"

// Index: 1. the building blocks, 2. one function per icon, 3. the table, in the order words are
// tried.

namespace content {

namespace {

using engine::Icon;
using engine::IconPart;
using engine::Vec2;
using engine::Vec4;
using namespace engine::IconGeometry;

constexpr float kPi = std::numbers::pi_v<float>;

// --- 1. Building blocks ---------------------------------------------------------------------

struct Builder {
  Icon icon;
  explicit Builder(std::string name) { icon.name = std::move(name); }
  // A shade below 1 darkens the tint and a negative one lightens it: the iron bar has 0.8 on its
  // face and -0.45 on its bright top.
  Builder& Add(std::vector<Vec2> polygon, float shade = 1.0f, Vec4 tint = Vec4(1.0f)) {
    icon.parts.push_back(IconPart{std::move(polygon), shade, tint});
    return *this;
  }
  /// A bent band of quads along an arc around `center`, from angle a0 to a1.
  Builder& Arc(Vec2 center, float inner, float outer, float a0, float a1, int segments, float shade, Vec4 tint = Vec4(1.0f)) {
    for (int i = 0; i < segments; ++i) {
      // One quad's end angle is computed just as the next one's start, so the band has no gaps.
      // The bow's 12 segments over -75.6 to 75.6 degrees make quads of 12.6 each.
      const float b0 = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(segments);
      const float b1 = a0 + (a1 - a0) * static_cast<float>(i + 1) / static_cast<float>(segments);
      const Vec2 d0(std::cos(b0), std::sin(b0)), d1(std::cos(b1), std::sin(b1));
      Add({center + d0 * inner, center + d0 * outer, center + d1 * outer, center + d1 * inner}, shade, tint);
    }
    return *this;
  }
};

// --- 2. The icons ---------------------------------------------------------------------------

Icon Coin() {
  const Vec4 t = Palette::kGold;
  Builder b("coin");
  b.Add(Ellipse({0.5f, 0.47f}, {0.47f, 0.45f}), 0.72f, t);  // the rim seen from below
  // The same ellipse 0.06 higher leaves the rim showing as a crescent along the bottom, from y
  // 0.02 to 0.08.
  b.Add(Ellipse({0.5f, 0.53f}, {0.47f, 0.45f}), 1.0f, t);
  b.Add(Ellipse({0.5f, 0.53f}, {0.33f, 0.31f}), 0.86f, t);
  b.Add(Box(0.44f, 0.36f, 0.56f, 0.70f), -0.35f, t);
  b.Add(Ellipse({0.34f, 0.72f}, {0.07f, 0.05f}), -0.7f, t);
  return b.icon;
}

// A bar seen from the front and a little above: a trapezoid face, a bright top and a dark foot.
Icon Iron() {
  const Vec4 t = Palette::kIronResource;
  Builder b("iron");
  b.Add({{0.08f, 0.22f}, {0.24f, 0.64f}, {0.76f, 0.64f}, {0.92f, 0.22f}}, 0.8f, t);
  // Starts from the face's two upper corners; move those and these must follow.
  b.Add({{0.24f, 0.64f}, {0.32f, 0.80f}, {0.68f, 0.80f}, {0.76f, 0.64f}}, -0.45f, t);
  b.Add({{0.08f, 0.22f}, {0.92f, 0.22f}, {0.92f, 0.14f}, {0.08f, 0.14f}}, 0.5f, t);
  b.Add(Stroke({0.3f, 0.5f}, {0.5f, 0.5f}, 0.05f), -0.6f, t);  // the glint along the face
  return b.icon;
}

// A lumpy boulder with a lit facet and a crack.
Icon Stone() {
  const Vec4 t = Palette::kStoneResource;
  Builder b("stone");
  b.Add({{0.12f, 0.18f}, {0.04f, 0.48f}, {0.28f, 0.82f}, {0.66f, 0.88f}, {0.94f, 0.56f}, {0.86f, 0.18f}}, 0.8f, t);
  // Both facets and the crack reuse corners of the boulder or of each other, such as (0.58, 0.58),
  // so a moved point has to move everywhere.
  b.Add({{0.28f, 0.82f}, {0.66f, 0.88f}, {0.58f, 0.58f}, {0.32f, 0.54f}}, -0.3f, t);
  b.Add({{0.58f, 0.58f}, {0.66f, 0.88f}, {0.94f, 0.56f}}, 1.0f, t);
  b.Add(Stroke({0.32f, 0.54f}, {0.36f, 0.26f}, 0.04f), 0.5f, t);
  return b.icon;
}

// A log lying sideways: its bark, the cut face with rings, a grain line.
Icon Wood() {
  const Vec4 t = Palette::kWoodResource;
  const Vec4 bark = Palette::kWoodBark;
  Builder b("wood");
  b.Add(RoundedBox(0.06f, 0.28f, 0.84f, 0.72f, {0.06f, 0.06f}), 1.0f, bark);
  // Half height 0.22 equals half of the bark's 0.28 to 0.72, so the cut face caps the log's end.
  b.Add(Ellipse({0.8f, 0.5f}, {0.14f, 0.22f}), 1.0f, t);
  b.Add(Ellipse({0.8f, 0.5f}, {0.07f, 0.11f}), 0.75f, t);
  b.Add(Box(0.16f, 0.56f, 0.6f, 0.61f), 0.7f, bark);
  return b.icon;
}

Icon Star() {
  Builder b("star");
  std::vector<Vec2> inner;
  for (int i = 0; i < 5; ++i) {
    // Tips go clockwise from straight up, 72 degrees apart, with a notch 36 degrees to either side
    // at radius 0.2. For i = 1 the tip is at 18 degrees and the notches at 54 and -18.
    const float tip = kPi * 0.5f - 2.0f * kPi * static_cast<float>(i) / 5.0f;
    const float left = tip + kPi / 5.0f, right = tip - kPi / 5.0f;
    const Vec2 c(0.5f, 0.47f);
    const Vec2 pTip = c + Vec2(std::cos(tip), std::sin(tip)) * 0.5f;
    const Vec2 pLeft = c + Vec2(std::cos(left), std::sin(left)) * 0.2f;
    const Vec2 pRight = c + Vec2(std::cos(right), std::sin(right)) * 0.2f;
    b.Add({pLeft, pTip, pRight});
    // The right notch of one tip is the left notch of the next, so one per tip gives the five
    // corners of the middle pentagon.
    inner.push_back(pRight);
  }
  b.Add(inner);
  return b.icon;
}

// Pointing up; a rotated image points it elsewhere.
Icon Arrow() {
  Builder b("arrow");
  // The shaft ends at 0.56, above the head's base at 0.52, so the two overlap and no seam shows.
  b.Add(Box(0.38f, 0.08f, 0.62f, 0.56f));
  b.Add({{0.12f, 0.52f}, {0.5f, 0.94f}, {0.88f, 0.52f}});
  return b.icon;
}

Icon Hand() {
  Builder b("hand");
  b.Add(RoundedBox(0.28f, 0.08f, 0.78f, 0.5f, {0.12f, 0.12f}));
  b.Add(RoundedBox(0.4f, 0.4f, 0.54f, 0.94f, {0.07f, 0.07f}));
  b.Add(RoundedBox(0.54f, 0.38f, 0.66f, 0.62f, {0.06f, 0.06f}));
  b.Add(RoundedBox(0.66f, 0.36f, 0.78f, 0.58f, {0.06f, 0.06f}));
  b.Add(Stroke({0.32f, 0.3f}, {0.16f, 0.5f}, 0.12f));
  return b.icon;
}

Icon Play() {
  Builder b("play");
  b.Add(RoundedBox(0.0f, 0.12f, 1.0f, 0.88f, {0.16f, 0.16f}));
  // A dark play mark: lightened, it vanishes into the white card.
  b.Add({{0.4f, 0.3f}, {0.4f, 0.7f}, {0.7f, 0.5f}}, 0.28f);
  return b.icon;
}

Icon Check() {
  Builder b("check");
  b.Add(Stroke({0.12f, 0.5f}, {0.4f, 0.22f}, 0.16f));
  b.Add(Stroke({0.34f, 0.22f}, {0.9f, 0.8f}, 0.16f));
  return b.icon;
}

Icon Cross() {
  Builder b("cross");
  b.Add(Stroke({0.16f, 0.16f}, {0.84f, 0.84f}, 0.18f));
  b.Add(Stroke({0.16f, 0.84f}, {0.84f, 0.16f}, 0.18f));
  return b.icon;
}

Icon Sword() {
  Builder b("sword");
  b.Add({{0.44f, 0.32f}, {0.44f, 0.8f}, {0.5f, 0.94f}, {0.56f, 0.8f}, {0.56f, 0.32f}}, -0.45f);
  b.Add(RoundedBox(0.26f, 0.26f, 0.74f, 0.33f, {0.03f, 0.03f}), 0.8f);
  b.Add(Box(0.46f, 0.1f, 0.54f, 0.26f), 0.55f);
  b.Add(Ellipse({0.5f, 0.09f}, {0.06f, 0.05f}), 0.8f);
  return b.icon;
}

Icon Bow() {
  Builder b("bow");
  // The ends come out at x of about 0.31 to 0.33, next to the string drawn at 0.3; another angle
  // or radius parts them.
  b.Arc({0.22f, 0.5f}, 0.36f, 0.46f, -0.42f * kPi, 0.42f * kPi, 12, 0.75f);
  b.Add(Stroke({0.3f, 0.08f}, {0.3f, 0.92f}, 0.025f), -0.8f);
  b.Add(Stroke({0.18f, 0.5f}, {0.88f, 0.5f}, 0.04f), 0.9f);
  b.Add({{0.82f, 0.42f}, {0.96f, 0.5f}, {0.82f, 0.58f}}, -0.4f);
  return b.icon;
}

Icon Spear() {
  Builder b("spear");
  b.Add(Stroke({0.16f, 0.16f}, {0.7f, 0.7f}, 0.07f), 0.7f);
  b.Add({{0.62f, 0.74f}, {0.92f, 0.92f}, {0.74f, 0.62f}}, -0.45f);
  b.Add({{0.62f, 0.74f}, {0.66f, 0.66f}, {0.74f, 0.62f}}, -0.2f);
  return b.icon;
}

}  // namespace

// --- 3. The table ---------------------------------------------------------------------------

void RegisterIcons() {
  using engine::IconTable;
  IconTable::Register(Coin(), {"coin", "gold", "money"});
  IconTable::Register(Iron(), {"iron", "ingot"});
  IconTable::Register(Stone(), {"stone", "rock"});
  IconTable::Register(Wood(), {"wood", "log"});
  IconTable::Register(Star(), {"star"});
  IconTable::Register(Arrow(), {"arrow"});
  IconTable::Register(Hand(), {"hand", "finger", "tap"});
  IconTable::Register(Play(), {"video", "ad", "play"});
  IconTable::Register(Check(), {"check", "tick", "ok"});
  IconTable::Register(Cross(), {"cross", "close"});
  // The kinds' names are among the words, so a kind's picture needs only its name.
  IconTable::Register(Sword(), {"sword", "warrior"});
  IconTable::Register(Bow(), {"bow", "archer"});
  IconTable::Register(Spear(), {"spear", "spearman"});
}

}  // namespace content
