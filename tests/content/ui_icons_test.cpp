// The game's icons in the engine's icon table: which entry a sprite name picks, and the
// resources told apart by their own colours.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/ui_icons.h"
#include "engine/ui/icon_table.h"

namespace {

using engine::IconTable;

class UiIcons : public ::testing::Test {
 protected:
  void SetUp() override {
    IconTable::Clear();
    content::RegisterIcons();
  }
  void TearDown() override { IconTable::Clear(); }
};

TEST_F(UiIcons, NamesPickIconsByWholeWords) {
  struct Case {
    const char* sprite;
    const char* icon;  // "": none, a rounded rectangle
  };
  const Case cases[] = {
      {"", ""},
      {"Panel", ""},
      {"CoinIcon", "coin"},
      {"coins", "coin"},
      {"ui_iron_icon", "iron"},
      {"StoneIcon", "stone"},
      {"Logs", "wood"},
      {"Logo", ""},  // not a log
      {"AdButton", "play"},
      {"VideoIcon", "play"},
      {"LoadingBar", ""},  // "ad" inside a word is not an ad
      {"Adventure", ""},
      {"UISquare", "rect"},
      {"WhiteRoundedRect", "rect"},  // the rectangle comes first
      {"KnobRound", "ellipse"},
      {"CoinRound", "coin"},  // the ellipse comes last
      {"ArcherIcon", "bow"},
      {"SpearmanIcon", "spear"},
      {"TimerRing", "ring"},
      {"HintArrow", "arrow"},
  };
  for (const Case& c : cases) {
    const engine::Icon* icon = IconTable::ForSprite(c.sprite);
    EXPECT_EQ(icon != nullptr ? icon->name : std::string(), c.icon) << c.sprite;
  }
}

TEST_F(UiIcons, WordsSplitAtCapitalsAndSeparators) {
  EXPECT_EQ(IconTable::Words("UIButtonIcon_2x"), (std::vector<std::string>{"ui", "button", "icon", "x"}));
  EXPECT_EQ(IconTable::Words("coin-gold"), (std::vector<std::string>{"coin", "gold"}));
}

TEST_F(UiIcons, RegisteringAgainReplacesAndClearingKeepsTheBuiltInShapes) {
  content::RegisterIcons();
  engine::Icon star;
  star.name = "star";
  IconTable::Register(star, {"star"});
  ASSERT_NE(IconTable::Named("star"), nullptr);
  EXPECT_TRUE(IconTable::Named("star")->parts.empty()) << "the second entry of a name replaces the first";
  IconTable::Clear();
  EXPECT_EQ(IconTable::ForSprite("CoinIcon"), nullptr);
  ASSERT_NE(IconTable::ForSprite("UISquare"), nullptr);
  EXPECT_EQ(IconTable::ForSprite("UISquare")->shape, engine::IconShape::Rect);
}

// A white image shows a resource in its own colour: the three must differ plainly in hue or
// brightness, iron and stone most of all (they were alike).
TEST_F(UiIcons, ResourcesShowInTheirOwnColours) {
  auto mainTint = [](const char* name) {
    const engine::Icon* icon = IconTable::Named(name);
    EXPECT_NE(icon, nullptr) << name;
    if (icon == nullptr || icon->parts.empty()) return engine::Vec4(1.0f);
    return icon->parts.back().tint;
  };
  const engine::Vec4 iron = mainTint("iron"), stone = mainTint("stone"), wood = mainTint("wood");
  auto apart = [](engine::Vec4 a, engine::Vec4 b) { return glm::length(engine::Vec3(a) - engine::Vec3(b)); };
  EXPECT_GT(apart(iron, stone), 0.2f);
  EXPECT_GT(apart(iron, wood), 0.2f);
  EXPECT_GT(apart(stone, wood), 0.2f);
  EXPECT_GT(iron.b, iron.r + 0.15f) << "iron reads as blued steel";
  EXPECT_GT(wood.r, wood.b + 0.3f) << "wood reads as timber";
}

}  // namespace
