/*
 * Builds outline polygons for icons and keeps the ordered list that maps sprite names to them. A
 * lookup splits the sprite name into lower-case words and walks the entries from the front, so an
 * entry's position is its priority. The list lives in one static vector shared by registration,
 * lookup and reset, and the ellipse entry has to stay last for insertion to work.
 */
#include "engine/ui/icon_table.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <numbers>

namespace engine {

namespace IconGeometry {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
}

std::vector<Vec2> Box(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}; }

std::vector<Vec2> Ellipse(Vec2 center, Vec2 radius, int segments) {
  std::vector<Vec2> p;
  for (int i = 0; i < segments; ++i) {
    const float a = -2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);  // clockwise
    p.push_back(center + Vec2(std::cos(a), std::sin(a)) * radius);
  }
  return p;
}

std::vector<Vec2> RoundedBox(float x0, float y0, float x1, float y1, Vec2 radius) {
  // Limits each radius to half the side, so that arcs of neighbouring corners meet at most and
  // never cross.
  radius = glm::min(radius, Vec2((x1 - x0) * 0.5f, (y1 - y0) * 0.5f));
  if (radius.x <= 1e-4f || radius.y <= 1e-4f) return Box(x0, y0, x1, y1);
  // Counter-clockwise: bottom-left, bottom-right, top-right, top-left corner arcs.
  const std::array<Vec2, 4> centers{Vec2(x0 + radius.x, y0 + radius.y), Vec2(x1 - radius.x, y0 + radius.y),
                                    Vec2(x1 - radius.x, y1 - radius.y), Vec2(x0 + radius.x, y1 - radius.y)};
  constexpr int kSteps = 6;
  std::vector<Vec2> p;
  for (int c = 0; c < 4; ++c)
    for (int s = 0; s <= kSteps; ++s) {
      // Corner c sweeps a quarter turn starting at 180 + 90c degrees: c = 0 runs from 180 to 270,
      // the bottom-left. Both ends are included, giving 7 points per corner and 28 in all.
      const float a = kPi * (1.0f + 0.5f * static_cast<float>(c)) + kPi * 0.5f * static_cast<float>(s) / kSteps;
      p.push_back(centers[static_cast<size_t>(c)] + Vec2(std::cos(a), std::sin(a)) * radius);
    }
  return p;
}

// Offsets both ends by half the width along the perpendicular, so the ends are cut flat exactly at
// a and b. The points must differ, since a zero-length direction cannot be normalized.
std::vector<Vec2> Stroke(Vec2 a, Vec2 b, float width) {
  const Vec2 d = glm::normalize(b - a);
  const Vec2 n(-d.y * width * 0.5f, d.x * width * 0.5f);
  return {a - n, b - n, b + n, a + n};
}

}  // namespace IconGeometry

namespace {

Icon BuiltIn(std::string name, IconShape shape) {
  Icon icon;
  icon.name = std::move(name);
  icon.shape = shape;
  icon.keepAspect = false;
  return icon;
}

}  // namespace

// The built-in shapes: rectangles and rings ahead of everything registered, ellipses after it,
// as "round" and "dot" are the most common words in a name.
std::vector<IconTable::Entry> IconTable::BuiltIns() {
  return {Entry{BuiltIn("rect", IconShape::Rect), {"square", "rect", "white"}},
          Entry{BuiltIn("ring", IconShape::Ring), {"ring", "outline"}},
          Entry{BuiltIn("ellipse", IconShape::Ellipse), {"circle", "round", "dot", "knob"}}};
}

std::vector<IconTable::Entry>& IconTable::Entries() {
  // Built on first use. Lookups return pointers into this vector, so a later Register or Clear can
  // leave them dangling or showing another icon.
  static std::vector<Entry> entries = BuiltIns();
  return entries;
}

void IconTable::Register(Icon icon, std::vector<std::string> keys) {
  auto& entries = Entries();
  auto same = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.icon.name == icon.name; });
  // Assigning in place keeps the entry's position and therefore its priority in ForSprite.
  if (same != entries.end()) {
    *same = Entry{std::move(icon), std::move(keys)};
    return;
  }
  // After a first registration the order is rect, ring, new entry, ellipse; the next one goes
  // between the new entry and the ellipse.
  entries.insert(entries.end() - 1, Entry{std::move(icon), std::move(keys)});  // before the ellipse
}

void IconTable::Clear() { Entries() = BuiltIns(); }

const Icon* IconTable::Named(std::string_view name) {
  for (const Entry& e : Entries())
    if (e.icon.name == name) return &e.icon;
  return nullptr;
}

std::vector<std::string> IconTable::Words(const std::string& sprite) {
  std::vector<std::string> words;
  std::string word;
  auto flush = [&] {
    if (!word.empty()) words.push_back(std::move(word));
    // A moved-from string has an unspecified value, so it is emptied before the next word is
    // collected.
    word.clear();
  };
  for (size_t i = 0; i < sprite.size(); ++i) {
    // The cctype functions are undefined for negative values, which a plain char can hold for
    // non-ASCII bytes.
    const auto c = static_cast<unsigned char>(sprite[i]);
    // Digits and punctuation end a word and are dropped: "coin_2" gives just "coin".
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

const Icon* IconTable::ForSprite(const std::string& sprite) {
  const std::vector<std::string> words = Words(sprite);
  // Short keys match only themselves and their plurals ("logs", not "logo"; "ads", not
  // "adventure"); longer ones also lead longer words ("coins", "rectangle", "rounded").
  auto matches = [](const std::string& word, std::string_view key) {
    if (word == key) return true;
    if (word.size() <= key.size() || word.compare(0, key.size(), key) != 0) return false;
    const std::string_view rest = std::string_view(word).substr(key.size());
    // With the key "dot", "dots" matches but "dotted" does not; the four-letter "rect" does match
    // "rectangle".
    return key.size() >= 4 || rest == "s" || rest == "es";
  };
  // Entries are the outer loop, so their order outranks word order: "round_square" picks the
  // rectangle although "round" comes first.
  for (const Entry& e : Entries())
    for (const std::string& w : words)
      for (const std::string& key : e.keys)
        if (matches(w, key)) return &e.icon;
  return nullptr;
}

}  // namespace engine
