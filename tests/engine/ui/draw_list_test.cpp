// What the renderer gets: order, rects, colours after groups and button tints, texts, fills.

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/ui/health_bar.h"
#include "engine/ui/raw_image.h"
#include "ui_fixture.h"

using namespace engine;
using uitest::UiTest;

namespace {

// Matches by object identity, not by content, and returns nullptr when the graphic has no draw
// item. The result points into `items`, so that vector must stay alive, and unchanged, as long as
// the pointer is used.
const UiDrawItem* FindItem(const std::vector<UiDrawItem>& items, const Graphic& g) {
  auto it = std::find_if(items.begin(), items.end(), [&](const UiDrawItem& i) { return i.graphic.Get() == &g; });
  return it == items.end() ? nullptr : &*it;
}

// Compares channel by channel with a small tolerance, because the expected colours are float
// products such as 0.8 * 0.5 * 0.5; the channel index in the message tells which factor went
// astray.
void ExpectColorNear(Vec4 actual, Vec4 expected) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "channel " << i;
}

}  // namespace

// Adds nothing to the fixture: googletest takes the suite name from the class, so this sets these
// tests apart while they share UiTest's setup.
class DrawListTest : public UiTest {};

// The canvas with sorting order 1 is made first on purpose, so creation order alone would give the
// wrong list. Within the base canvas a parent comes before its child, and the child before the
// parent's next sibling: panel, caption, last.
TEST_F(DrawListTest, ListsVisibleElementsInDrawOrder) {
  Canvas& top = MakeCanvas("top");
  top.SetSortingOrder(1);
  Image& overAll = MakeElement("overAll", top, {0, 0});
  Canvas& base = MakeCanvas("base");
  Image& panel = MakeElement("panel", base, {0, 0});
  Text& caption = MakeElement<Text>("caption", panel, {0, 0});
  Image& hidden = MakeElement("hidden", panel, {0, 0});
  hidden.gameObject().SetActive(false);
  Image& disabled = MakeElement("disabled", base, {0, 0});
  disabled.SetEnabled(false);
  Image& last = MakeElement("last", base, {0, 0});

  const auto items = UiSystem::Get().BuildDrawList();
  std::vector<const Graphic*> order;
  for (const auto& i : items) order.push_back(i.graphic.Get());
  EXPECT_EQ(order, (std::vector<const Graphic*>{&panel, &caption, &last, &overAll}));
  // The numbering runs on across canvases: overAll gets 3 although it is the first item of its own
  // canvas.
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].order, static_cast<int>(i));
  EXPECT_EQ(items.back().sortingOrder, 1);
}

// At 0.5 pixels per unit the 200 x 100 image covers 100 x 50 pixels, and its offset (100, -200)
// becomes (50, -100). The rect's centre is (320, 380), so the offset is measured from (270, 480).
// Y grows upwards, hence min is the bottom-left corner.
TEST_F(DrawListTest, RectsAreInScreenPixels) {
  Canvas& canvas = MakeCanvas();
  Image& image = MakeElement("image", canvas, {100, -200}, {200, 100});
  const auto items = UiSystem::Get().BuildDrawList();
  const UiDrawItem* item = FindItem(items, image);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->min, Vec2(270, 355));
  EXPECT_EQ(item->max, Vec2(370, 405));
  EXPECT_EQ(item->corners[0], Vec2(270, 355));  // bottom-left
  EXPECT_EQ(item->corners[1], Vec2(270, 405));  // top-left
  EXPECT_EQ(item->corners[2], Vec2(370, 405));  // top-right
  EXPECT_EQ(item->corners[3], Vec2(370, 355));  // bottom-right
  EXPECT_FLOAT_EQ(item->pixelsPerUnit, 0.5f);
}

// Groups on the canvas and on the row both act on the text below them. With both at 0.5 the text's
// 0.8 becomes 0.8 * 0.5 * 0.5 = 0.2; when the inner group ignores its parents, an outer 0 drops
// out and 0.8 * 0.5 = 0.4 is left.
TEST_F(DrawListTest, AlphaMultipliesThroughNestedCanvasGroups) {
  Canvas& canvas = MakeCanvas();
  Image& row = MakeElement("row", canvas, {0, 0});
  auto& outer = canvas.gameObject().AddComponent<CanvasGroup>();
  auto& inner = row.gameObject().AddComponent<CanvasGroup>();
  Text& name = MakeElement<Text>("name", row, {0, 0});
  name.SetColor({1, 0, 0, 0.8f});

  struct Case {
    float outer, inner;
    bool innerIgnoresParents;
    float expectedAlpha;  // of the label
  };
  const Case cases[] = {
      {1.0f, 1.0f, false, 0.8f},
      {0.5f, 1.0f, false, 0.4f},
      {0.5f, 0.5f, false, 0.2f},
      {0.0f, 1.0f, false, 0.0f},
      {0.0f, 0.5f, true, 0.4f},  // the inner group shuts out the outer one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.outer << " x " << c.inner);
    outer.SetAlpha(c.outer);
    inner.SetAlpha(c.inner);
    inner.SetIgnoreParentGroups(c.innerIgnoresParents);
    const auto items = UiSystem::Get().BuildDrawList();
    const UiDrawItem* item = FindItem(items, name);
    ASSERT_NE(item, nullptr);
    ExpectColorNear(item->color, {1, 0, 0, c.expectedAlpha});
    EXPECT_FLOAT_EQ(name.Color().a, 0.8f) << "the label's own colour is left alone";
  }
}

TEST_F(DrawListTest, ButtonLookTintsItsTargetGraphic) {
  Canvas& canvas = MakeCanvas();
  Image& face = MakeElement("face", canvas, {0, 0}, {300, 150});
  face.SetColor({1, 1, 0, 1});
  Button& button = face.gameObject().AddComponent<Button>();
  // The three colours are the normal, pressed and disabled tints, in that order, and each
  // multiplies the graphic's own colour.
  button.SetColors({1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1}, {0.8f, 0.8f, 0.8f, 0.5f});
  Text& label = MakeElement<Text>("label", face, {0, 0});

  // Builds a new list on each call, since an item is a snapshot of the state at that moment, and
  // returns a copy because the list dies with the call.
  auto look = [&]() {
    const auto items = UiSystem::Get().BuildDrawList();
    return *FindItem(items, face);
  };
  UiDrawItem item = look();
  EXPECT_TRUE(item.isButton);
  EXPECT_FALSE(item.pressed);
  EXPECT_TRUE(item.interactable);
  ExpectColorNear(item.color, {1, 1, 0, 1});

  // The press is only queued here; a frame has to run before the button takes it up.
  InputSystem::Get().QueuePointerDown(Pixel({0, 0}));
  Frames(1);
  item = look();
  EXPECT_TRUE(item.pressed);
  ExpectColorNear(item.color, {0.5f, 0.5f, 0, 1});

  // Released before the button is disabled, so the last look shows the disabled tint without a
  // press still held: (1, 1, 0, 1) times (0.8, 0.8, 0.8, 0.5) gives (0.8, 0.8, 0, 0.5).
  InputSystem::Get().QueuePointerUp();
  Frames(1);
  button.SetInteractable(false);
  item = look();
  EXPECT_FALSE(item.pressed);
  EXPECT_FALSE(item.interactable);
  ExpectColorNear(item.color, {0.8f, 0.8f, 0, 0.5f});

  // Only the target graphic is tinted; the label keeps its colour, and another target can be set.
  const auto items = UiSystem::Get().BuildDrawList();
  EXPECT_FALSE(FindItem(items, label)->isButton);
  button.SetTargetGraphic(&label);
  const auto retargeted = UiSystem::Get().BuildDrawList();
  EXPECT_FALSE(FindItem(retargeted, face)->isButton);
  EXPECT_TRUE(FindItem(retargeted, label)->isButton);
  // The button is still disabled, so the white label now shows the plain disabled tint.
  ExpectColorNear(FindItem(retargeted, label)->color, {0.8f, 0.8f, 0.8f, 0.5f});
}

TEST_F(DrawListTest, TextAndFillDetailsReachTheRenderer) {
  Canvas& canvas = MakeCanvas();
  Text& label = MakeElement<Text>("level", canvas, {0, 0}, {400, 80});
  label.SetText("LEVEL 7");
  label.SetFontSize(60);
  label.SetAlignment(TextAnchor::UpperLeft);
  Image& ring = MakeElement("ring", canvas, {0, 300}, {200, 200});
  ring.SetSprite("ring");
  ring.SetType(ImageType::Filled);
  ring.SetFillMethod(FillMethod::Radial360);
  ring.SetFillOrigin(2);
  ring.SetFillAmount(0.25f);
  Image& bar = MakeElement("bar", canvas, {0, -300}, {600, 40});
  bar.SetFillAmount(0.25f);  // a simple image ignores its fill amount
  RawImage& photo = MakeElement<RawImage>("photo", canvas, {0, -500}, {100, 100});
  photo.SetTexture("avatar");
  photo.SetUvRect({0, 0, 0.5f, 0.5f});

  const auto items = UiSystem::Get().BuildDrawList();
  const UiDrawItem& t = *FindItem(items, label);
  EXPECT_EQ(t.kind, UiDrawKind::Text);
  EXPECT_EQ(t.text, "LEVEL 7");
  EXPECT_EQ(t.fontSize, 60);
  // The font size scales like the rects do: 60 units at 0.5 pixels per unit are 30 pixels.
  EXPECT_FLOAT_EQ(t.pixelFontSize, 30.0f);
  EXPECT_EQ(t.alignment, TextAnchor::UpperLeft);

  const UiDrawItem& r = *FindItem(items, ring);
  EXPECT_EQ(r.kind, UiDrawKind::Image);
  EXPECT_EQ(r.sprite, "ring");
  EXPECT_TRUE(r.filled);
  EXPECT_EQ(r.fillMethod, FillMethod::Radial360);
  EXPECT_EQ(r.fillOrigin, 2);
  EXPECT_FLOAT_EQ(r.fillAmount, 0.25f);

  const UiDrawItem& b = *FindItem(items, bar);
  EXPECT_FALSE(b.filled);
  // An image that isn't of the Filled type is reported as full, whatever amount was set on it.
  EXPECT_FLOAT_EQ(b.fillAmount, 1.0f);

  const UiDrawItem& p = *FindItem(items, photo);
  EXPECT_EQ(p.kind, UiDrawKind::RawImage);
  // A raw image's texture name travels in the same field as an image's sprite name.
  EXPECT_EQ(p.sprite, "avatar");
  EXPECT_EQ(p.uvRect, Vec4(0, 0, 0.5f, 0.5f));
}

TEST(UiValuesTest, FillAlphaAndColourStayInRange) {
  Image image;  // values only: no object needed
  struct Case {
    float given, fill;
  };
  // NaN needs a row of its own, as it fails ordinary comparisons and could slip through a plain
  // clamp; it has to come out as 0.
  const Case cases[] = {{0.5f, 0.5f}, {-0.2f, 0.0f}, {1.7f, 1.0f}, {std::nanf(""), 0.0f}};
  for (const Case& c : cases) {
    image.SetFillAmount(c.given);
    EXPECT_FLOAT_EQ(image.FillAmount(), c.fill) << c.given;
  }
  image.SetAlpha(2.0f);
  EXPECT_FLOAT_EQ(image.Alpha(), 1.0f);
  image.SetColor({-1, 0.5f, 3, std::nanf("")});
  EXPECT_EQ(image.Color(), Vec4(0, 0.5f, 1, 0));
  // The method is set first because the allowed origins depend on it: Radial360 keeps an origin of
  // 2, while Horizontal turns 3 into 1.
  image.SetFillMethod(FillMethod::Horizontal);
  image.SetFillOrigin(3);  // horizontal has two origins
  EXPECT_EQ(image.FillOrigin(), 1);
  CanvasGroup group;
  group.SetAlpha(-1);
  EXPECT_FLOAT_EQ(group.Alpha(), 0.0f);
}

// The fraction is (current - min) / (max - min), kept unclamped in Fill, while ShownFill is held
// to 0..1: 15 in 0..10 gives 1.5 but shows 1. An empty range would divide by zero, so there the
// bar is full at max and empty below it.
TEST(HealthBarTest, FillFollowsTheFractionAndShowsClamped) {
  struct Case {
    float current, min, max;
    float fill, shown;
  };
  const Case cases[] = {
      {10, 0, 10, 1.0f, 1.0f},
      {7, 0, 10, 0.7f, 0.7f},
      {0, 0, 10, 0.0f, 0.0f},
      {-5, 0, 10, -0.5f, 0.0f},  // a killing hit overshoots: the bar shows empty
      {15, 0, 10, 1.5f, 1.0f},
      {5, 5, 5, 1.0f, 1.0f},     // no range: full at the top
      {4, 5, 5, 0.0f, 0.0f},
  };
  HealthBar bar;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << " in " << c.min << ".." << c.max);
    bar.UpdateBar(c.current, c.min, c.max);
    EXPECT_FLOAT_EQ(bar.Fill(), c.fill);
    EXPECT_FLOAT_EQ(bar.ShownFill(), c.shown);
  }
  // Set directly, past UpdateBar, to show that ShownFill itself copes with NaN.
  bar.SetFill(std::nanf(""));
  EXPECT_FLOAT_EQ(bar.ShownFill(), 0.0f);
}
