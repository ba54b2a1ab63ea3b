// The UI over the 3D view, checked on the pixels of rendered frames: labels inside their rects
// in their colour, fills, canvas group alpha, buttons' pressed and greyed looks, and the world's
// health bars.

#include <gtest/gtest.h>

#include <functional>

#include "diorama.h"
#include "engine/input/input_system.h"
#include "engine/input/joystick.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/health_bar.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "window_fixture.h"

namespace rendertest {
namespace {

using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

// Tests place elements on one canvas, run frames with RenderFrames and sample the picture it
// returns. Two conventions meet here: engine screen positions count y up from the bottom, picture
// rows count down from the top, so a position must be flipped before it is used as a pixel.
class UiPixels : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // A plain dark backdrop so every UI colour stands out against it.
    MakeCamera(GetScene(), {0, 0, -10}, {0, 0, 0});
    // Unlit, so lighting cannot shift its shade and tests can compare bare pixels with kBackdrop
    // itself. It stands at z 5, behind the world origin where the health bar is drawn.
    MakeShape(GetScene(), engine::PrimitiveShape::Box, {0, 0, 5}, {60, 60, 1}, kBackdrop, engine::SurfaceStyle::Unlit);
    canvas = &GetScene().CreateObject("Canvas").AddComponent<engine::Canvas>();
  }

  template <class G>
  G& Element(Vec2 offset, Vec2 size, engine::Transform* parent = nullptr) {
    // The anchor (0.5, 0.5) makes offsets count from the parent's centre, so an offset of (0, 0)
    // puts an element in the middle of the canvas.
    return MakeElement<G>(GetScene(), parent != nullptr ? *parent : canvas->transform(), {0.5f, 0.5f}, offset, size);
  }

  /// The element's rect in picture pixels (column, row from the top): min and max corners.
  static std::pair<Vec2, Vec2> PictureRect(const engine::RectTransform& rect) {
    // Corner 1 is the top left and corner 3 the bottom right. Flipping y makes them the smallest
    // and largest row: with a height of 480, a corner at y 300 lands on row 180.
    const auto corners = engine::UiSystem::ScreenCorners(rect);
    const float h = static_cast<float>(engine::Screen::Height());
    return {{corners[1].x, h - corners[1].y}, {corners[3].x, h - corners[3].y}};
  }

  /// Pixels in the box [min, max) that pass `test`.
  static int Count(const render::Image& image, Vec2 min, Vec2 max, const std::function<bool(render::Rgba)>& test) {
    int n = 0;
    // Both bounds are truncated to whole pixels and the upper one is left out, so boxes that share
    // an edge count no pixel twice. An empty box gives 0. Nothing clamps the box to the picture;
    // that is up to the caller.
    for (int y = static_cast<int>(min.y); y < static_cast<int>(max.y); ++y)
      for (int x = static_cast<int>(min.x); x < static_cast<int>(max.x); ++x) n += test(image.At(x, y)) ? 1 : 0;
    return n;
  }

  static constexpr Vec4 kBackdrop{0.1f, 0.1f, 0.15f, 1.0f};
  engine::Canvas* canvas = nullptr;
};

// The red used by the labels is about (255, 26, 26) and passes. A pixel half blended with the
// backdrop is about (140, 26, 32) and does not, so soft edges stay out of the count.
bool Reddish(render::Rgba p) { return p.r > 180 && p.g < 90 && p.b < 90; }
bool Yellowish(render::Rgba p) { return p.r > 180 && p.g > 180 && p.b < 90; }

TEST_F(UiPixels, ALabelsPixelsLieInsideItsRectInItsColour) {
  auto& label = Element<engine::Text>({0, 200}, {700, 160});
  label.SetText("HELLO");
  label.SetFontSize(100);
  label.SetColor({1.0f, 0.1f, 0.1f, 1.0f});
  // The rect is measured once and reused below, since changing the font size or colour leaves the
  // element's own size alone.
  const auto [min, max] = PictureRect(label.Rect());
  const Vec2 w(static_cast<float>(engine::Screen::Width()), static_cast<float>(engine::Screen::Height()));

  render::Image image = RenderFrames();
  const int inside = Count(image, min, max, Reddish);
  EXPECT_GT(inside, 200) << "text pixels in the rect";
  // The few rows of margin here and below keep rounding at the rect's border from deciding the
  // result.
  EXPECT_EQ(Count(image, {0, 0}, {w.x, min.y - 4}, Reddish), 0) << "above the rect";
  EXPECT_EQ(Count(image, {0, max.y + 6}, w, Reddish), 0) << "below the rect (its drop shadow is not red)";

  // A bigger size covers more of the rect; another colour changes every one of its pixels.
  label.SetFontSize(140);
  image = RenderFrames();
  // Glyph area grows with the square of the size: (140 / 100)² is 1.96, so asking for 1.5 times
  // the pixels leaves room for rounding and edge losses.
  EXPECT_GT(Count(image, min, max, Reddish), inside * 3 / 2);
  label.SetColor({1.0f, 0.95f, 0.1f, 1.0f});
  image = RenderFrames();
  // The new yellow has a green channel near 242, far above Reddish's limit of 90, so one pixel
  // left in the old colour would show up here.
  EXPECT_EQ(Count(image, min, max, Reddish), 0);
  EXPECT_GT(Count(image, min, max, Yellowish), 200);
}

TEST_F(UiPixels, AlignmentPlacesTheTextInsideTheRect) {
  auto& label = Element<engine::Text>({0, 0}, {900, 200});
  label.SetText("Hi");
  label.SetFontSize(90);
  label.SetColor({1.0f, 0.1f, 0.1f, 1.0f});
  const auto [min, max] = PictureRect(label.Rect());
  // The text has to be narrower than a third of the rect, or it would spill into a neighbouring
  // column and break the zero counts below.
  const float third = (max.x - min.x) / 3.0f;
  struct Case {
    engine::TextAnchor anchor;
    int column;  // which third holds the text
  };
  for (const Case& c : {Case{engine::TextAnchor::MiddleLeft, 0}, Case{engine::TextAnchor::MiddleCenter, 1},
                        Case{engine::TextAnchor::MiddleRight, 2}}) {
    label.SetAlignment(c.anchor);
    const render::Image image = RenderFrames();
    for (int column = 0; column < 3; ++column) {
      // All three columns are checked for each anchor, so text that is drawn in the right place
      // and also somewhere else fails too.
      const int n = Count(image, {min.x + third * column, min.y}, {min.x + third * (column + 1), max.y}, Reddish);
      if (column == c.column) EXPECT_GT(n, 100) << "anchor " << static_cast<int>(c.anchor);
      else EXPECT_EQ(n, 0) << "anchor " << static_cast<int>(c.anchor) << " column " << column;
    }
  }
}

// Glyphs are their shapes, not the boxes they are cut from: the hole of an O shows what is behind.
TEST_F(UiPixels, GlyphsCoverOnlyTheirShape) {
  auto& label = Element<engine::Text>({0, 0}, {600, 400});
  label.SetText("O");
  label.SetFontSize(300);
  label.SetAlignment(engine::TextAnchor::MiddleCenter);
  label.SetColor({1.0f, 0.1f, 0.1f, 1.0f});
  const auto [min, max] = PictureRect(label.Rect());
  const render::Image image = RenderFrames();
  const int ring = Count(image, min, max, Reddish);
  EXPECT_GT(ring, 400) << "the ring of the O";
  const Vec2 center = (min + max) * 0.5f;
  // Gives a box of 12 by 12 pixels around the centre, which must fit inside the hole of the O at
  // this font size.
  const Vec2 hole(6.0f);
  EXPECT_EQ(Count(image, center - hole, center + hole, Reddish), 0) << "the hole of the O";
  // Coverage is blended: the ring's edge has pixels between the text and the backdrop.
  const int edge = Count(image, min, max, [](render::Rgba p) { return p.r > 60 && p.r < 160 && p.g < 90; });
  // The bare backdrop has a red of about 26 and solid text 255. Neither falls between 60 and 160,
  // so the pixels counted are partly covered ones.
  EXPECT_GT(edge, 10) << "soft edges";
}

// Big plain shapes and text are drawn in separate runs (the shapes unfiltered): the list's order
// holds across them, the shapes keep their exact colour and the glyphs their soft edges.
TEST_F(UiPixels, ShapesAndTextKeepTheirOrderAndLook) {
  const Vec4 green{0.2f, 0.8f, 0.3f, 1.0f}, blue{0.1f, 0.2f, 0.9f, 1.0f};
  // Creation order is what is tested: panel, text, then blue image, each expected on top of the
  // earlier ones. In canvas units the text's rect runs from -400 to 400 across and the blue image
  // from 50 to 450, so the left part of the text stays uncovered.
  auto& under = Element<engine::Image>({0, 0}, {900, 500});
  under.SetSprite("Square");
  under.SetColor(green);
  auto& label = Element<engine::Text>({0, 0}, {800, 200});
  label.SetText("HHHHHH");
  label.SetFontSize(120);
  label.SetAlignment(engine::TextAnchor::MiddleCenter);
  label.SetColor({1.0f, 0.1f, 0.1f, 1.0f});
  auto& over = Element<engine::Image>({250, 0}, {400, 300});  // the right half of the text
  over.SetSprite("Square");
  over.SetColor(blue);
  const auto [min, max] = PictureRect(label.Rect());
  const auto [overMin, overMax] = PictureRect(over.Rect());
  const auto [underMin, underMax] = PictureRect(under.Rect());
  const render::Image image = RenderFrames();

  EXPECT_GT(Count(image, min, {overMin.x, max.y}, Reddish), 200) << "the text on the green panel";
  // The box is drawn in by 2 pixels on each side, so border pixels shared with the green panel are
  // not judged.
  EXPECT_EQ(Count(image, overMin + Vec2(2.0f), overMax - Vec2(2.0f), Reddish), 0) << "the text under the blue one";
  const int notBlue = Count(image, overMin + Vec2(2.0f), overMax - Vec2(2.0f),
                            [&](render::Rgba p) { return !Near(p, blue); });
  EXPECT_EQ(notBlue, 0) << "the blue panel in its own colour";
  // Eight pixels in from the panel's top left corner lies outside the label's rect, so the panel's
  // colour is seen there with no text over it.
  const render::Rgba bare = image.At(static_cast<int>(underMin.x + 8.0f), static_cast<int>(underMin.y + 8.0f));
  EXPECT_TRUE(Near(bare, green)) << Describe(bare);
  // Coverage is blended with what is under it: red over green at the glyphs' edges.
  const int edge = Count(image, min, {overMin.x, max.y}, [](render::Rgba p) { return p.r > 80 && p.r < 180 && p.g > 60; });
  // Half red over green is about (153, 115, 51) and is counted. Solid red fails on its green of 26
  // and the bare panel on its red of 51.
  EXPECT_GT(edge, 10) << "soft edges";
}

TEST_F(UiPixels, CanvasGroupAlphaFadesEverythingBelowIt) {
  auto& panel = Element<engine::Image>({0, 0}, {600, 400});
  panel.SetSprite("Square");
  panel.SetColor({1.0f, 0.1f, 0.1f, 1.0f});
  // The group sits on the panel's own object, so its alpha has to apply to that object's image as
  // well as to children.
  auto& group = panel.gameObject().AddComponent<engine::CanvasGroup>();
  const Vec2 center(static_cast<float>(engine::Screen::Width()) / 2, static_cast<float>(engine::Screen::Height()) / 2);
  EXPECT_TRUE(Near(RenderFrames().At(static_cast<int>(center.x), static_cast<int>(center.y)), {1.0f, 0.1f, 0.1f, 1}));
  group.SetAlpha(0.5f);
  const render::Rgba half = RenderFrames().At(static_cast<int>(center.x), static_cast<int>(center.y));
  // An even mix is about (140, 26, 32). The tolerance is 8 instead of the default 6 to allow for
  // rounding in the blend.
  EXPECT_TRUE(Near(half, glm::mix(kBackdrop, Vec4(1.0f, 0.1f, 0.1f, 1.0f), 0.5f), 8)) << Describe(half);
  group.SetAlpha(0.0f);
  EXPECT_TRUE(Near(RenderFrames().At(static_cast<int>(center.x), static_cast<int>(center.y)), kBackdrop));
}

TEST_F(UiPixels, FilledImagesShowOnlyTheirFill) {
  auto& bar = Element<engine::Image>({0, 0}, {800, 200});
  bar.SetSprite("Square");
  bar.SetColor({1.0f, 0.9f, 0.1f, 1.0f});
  bar.SetType(engine::ImageType::Filled);
  const auto [min, max] = PictureRect(bar.Rect());
  const float y = (min.y + max.y) * 0.5f;
  // Samples the bar's middle row at a fraction of its width, 0 being the left edge. With a half
  // fill, 0.25 and 0.75 lie well to either side of the boundary.
  auto at = [&](const render::Image& image, float fraction) {
    return image.At(static_cast<int>(min.x + (max.x - min.x) * fraction), static_cast<int>(y));
  };
  bar.SetFillMethod(engine::FillMethod::Horizontal);
  bar.SetFillOrigin(0);
  bar.SetFillAmount(0.5f);
  render::Image image = RenderFrames();
  EXPECT_TRUE(Yellowish(at(image, 0.25f)));
  EXPECT_FALSE(Yellowish(at(image, 0.75f)));
  bar.SetFillOrigin(1);  // from the right
  image = RenderFrames();
  EXPECT_FALSE(Yellowish(at(image, 0.25f)));
  EXPECT_TRUE(Yellowish(at(image, 0.75f)));
  // A radial sweep of a quarter from the top, clockwise: the upper right only.
  bar.SetFillMethod(engine::FillMethod::Radial360);
  // For a radial fill, origin 2 is the top. The samples below sit a quarter of the way down, at
  // 0.6 and 0.4 of the width, just right and left of the centre line where the sweep begins.
  bar.SetFillOrigin(2);
  bar.SetFillAmount(0.25f);
  image = RenderFrames();
  const float up = min.y + (max.y - min.y) * 0.25f;
  EXPECT_TRUE(Yellowish(image.At(static_cast<int>(min.x + (max.x - min.x) * 0.6f), static_cast<int>(up))));
  EXPECT_FALSE(Yellowish(image.At(static_cast<int>(min.x + (max.x - min.x) * 0.4f), static_cast<int>(up))));
  bar.SetFillAmount(0.0f);
  image = RenderFrames();
  EXPECT_EQ(Count(image, min, max, Yellowish), 0);
}

TEST_F(UiPixels, ButtonsLookPressedAndGreyedOut) {
  const Vec4 green{0.2f, 0.8f, 0.3f, 1.0f};
  auto& live = Element<engine::Image>({-250, 0}, {400, 300});
  live.SetSprite("Square");
  live.SetColor(green);
  auto& button = live.gameObject().AddComponent<engine::Button>();
  // White multiplies to no change, so differences between the states come from how the button is
  // drawn and not from its tint.
  button.SetColors(Vec4(1.0f), Vec4(1.0f), Vec4(1.0f));  // tints aside: the look alone
  auto& dead = Element<engine::Image>({250, 0}, {400, 300});
  dead.SetSprite("Square");
  dead.SetColor(green);
  auto& greyed = dead.gameObject().AddComponent<engine::Button>();
  greyed.SetColors(Vec4(1.0f), Vec4(1.0f), Vec4(1.0f));
  greyed.SetInteractable(false);

  const auto [liveMin, liveMax] = PictureRect(live.Rect());
  const auto [deadMin, deadMax] = PictureRect(dead.Rect());
  const int cx = static_cast<int>((liveMin.x + liveMax.x) * 0.5f);
  render::Image image = RenderFrames();
  const render::Rgba face = image.At(cx, static_cast<int>((liveMin.y + liveMax.y) * 0.5f));
  const render::Rgba lip = image.At(cx, static_cast<int>(liveMax.y) + 2);  // just below the face
  const render::Rgba grey = image.At(static_cast<int>((deadMin.x + deadMax.x) * 0.5f),
                                     static_cast<int>((deadMin.y + deadMax.y) * 0.5f));
  EXPECT_TRUE(Near(face, green)) << Describe(face);
  // The channels are bytes but are added as ints, so adding 40 cannot wrap. With a face green near
  // 204, the lip has to be below about 164.
  EXPECT_LT(lip.g + 40, face.g) << "a darker lip under the face: " << Describe(lip);
  // Greying is measured as lost saturation: the live face has green minus red of about 153, so the
  // greyed one must show less than about 76.
  EXPECT_LT(grey.g - grey.r, (face.g - face.r) / 2) << "greyed: " << Describe(grey);

  // Held down, the face sinks onto its lip.
  const engine::Vec2 press = engine::UiSystem::ScreenCenter(live.Rect());
  // The press is given in screen coordinates, y up, and not as a picture pixel. It is only queued
  // here; the frame run by RenderFrames on the next line handles it.
  engine::InputSystem::Get().QueuePointerDown(press);
  image = RenderFrames();
  ASSERT_TRUE(button.IsPressed());
  EXPECT_TRUE(Near(image.At(cx, static_cast<int>(liveMax.y) + 2), green)) << "pressed: the face covers the lip";
  engine::InputSystem::Get().QueuePointerUp();
  image = RenderFrames();
  EXPECT_LT(image.At(cx, static_cast<int>(liveMax.y) + 2).g + 40, face.g) << "released: the lip is back";
}

TEST_F(UiPixels, HealthBarsShowTheirFillFacingTheCamera) {
  engine::GameObject& unit = GetScene().CreateObject("Unit");
  auto& bar = unit.AddComponent<engine::HealthBar>();
  bar.SetSize({4.0f, 0.8f});
  // The back is pure black, further from the backdrop's (26, 26, 38) than Near's tolerance, so an
  // empty bar cannot be mistaken for a missing one.
  const Vec4 fill{0.2f, 0.9f, 0.2f, 1.0f}, back{0.0f, 0.0f, 0.0f, 1.0f};
  bar.SetColors(fill, back);
  // Sample the lower part of the bar, below its lighter top half.
  auto at = [&](const render::Image& image, float x) {
    const Vec2 p = PixelOf({x, -0.2f, 0.0f});
    return image.At(static_cast<int>(p.x), static_cast<int>(p.y));
  };
  bar.SetFill(1.0f);
  render::Image image = RenderFrames();
  EXPECT_TRUE(Near(at(image, -1.5f), fill)) << Describe(at(image, -1.5f));
  EXPECT_TRUE(Near(at(image, 1.5f), fill));
  // 25 in a range of 0 to 100 is a quarter. On a bar 4 units wide the fill spans x -2 to -1, so
  // the sample at -1.5 falls in its middle and 1.5 in the empty part.
  bar.UpdateBar(25, 0, 100);
  image = RenderFrames();
  EXPECT_TRUE(Near(at(image, -1.5f), fill)) << "the first quarter is full";
  EXPECT_TRUE(Near(at(image, 1.5f), back)) << "the rest is empty: " << Describe(at(image, 1.5f));
  bar.SetFill(-0.4f);  // a killing hit may push it below empty
  image = RenderFrames();
  EXPECT_TRUE(Near(at(image, -1.5f), back));
  unit.SetActive(false);  // hidden
  image = RenderFrames();
  EXPECT_TRUE(Near(at(image, -1.5f), kBackdrop));
}

TEST_F(UiPixels, TheFloatingStickShowsWhileAFingerDragsIt) {
  auto& stick = GetScene().CreateObject("Joystick").AddComponent<engine::Joystick>();
  stick.SetRadius(40.0f);
  auto pixel = [](const render::Image& image, Vec2 screen) {
    return image.At(static_cast<int>(screen.x), engine::Screen::Height() - static_cast<int>(screen.y));
  };
  auto white = [](render::Rgba p) { return p.r > 200 && p.g > 200 && p.b > 200; };
  // The pull is 40 pixels to the right, exactly the stick's radius, which moves the knob far
  // enough to uncover the point where the finger went down.
  const Vec2 start(135.0f, 150.0f), pulled(175.0f, 150.0f);
  EXPECT_FALSE(white(pixel(RenderFrames(), pulled)));
  auto& input = engine::InputSystem::Get();
  input.QueuePointerDown(start);
  input.QueuePointerMove(pulled, engine::kMousePointerId, 1);
  render::Image image = RenderFrames(2);
  // Asserted first, because the handle's position below is only worth sampling while a drag is
  // under way.
  ASSERT_TRUE(stick.Dragging());
  EXPECT_TRUE(white(pixel(image, stick.HandlePosition()))) << Describe(pixel(image, stick.HandlePosition()));
  EXPECT_FALSE(white(pixel(image, start))) << "the knob has left the middle of the ring";
  input.QueuePointerUp();
  image = RenderFrames();
  EXPECT_FALSE(stick.Dragging());
  EXPECT_FALSE(white(pixel(image, pulled))) << "gone with the finger";
}

}  // namespace
}  // namespace rendertest
