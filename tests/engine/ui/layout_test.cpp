// Canvas scaling to the screen, rect anchoring, and the agreement between anchored positions
// and the Transform.

#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/view/camera.h"
#include "ui_fixture.h"

using namespace engine;
using uitest::UiTest;

namespace {

// Checks canvas layout as numbers: the scale factor, the canvas size in units, and where rects
// land in pixels. The tests set a screen size, anchors or a Transform, let layout run through
// UpdateLayout or a frame where the screen has changed, then compare ScreenCorners and
// AnchoredPosition with values worked out by hand. Later tests convert pixels back to local
// points, with and without a camera, and count whole-hierarchy layouts. The fixture's 540 × 960
// screen holds unless a test resizes it, so one unit is usually half a pixel.
void ExpectVec2Near(Vec2 actual, Vec2 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

struct ScreenRect {
  Vec2 min, max;
};

// Corners 0 and 2 are opposite, so their minimum and maximum bound a rect whose edges run along
// the screen axes. At a slanted angle the other two corners would stick out of these bounds.
ScreenRect ScreenRectOf(const RectTransform& rect) {
  const auto c = UiSystem::ScreenCorners(rect);
  return {glm::min(c[0], c[2]), glm::max(c[0], c[2])};
}

}  // namespace

class CanvasLayoutTest : public UiTest {};

TEST_F(CanvasLayoutTest, ReferenceResolutionScalesToTheScreen) {
  struct Case {
    int width, height;
    float match;
    float scale;
    Vec2 canvasSize;
  };
  // Match 0 divides the screen width by 1080, match 1 divides its height by 1920, and the canvas
  // size is the screen divided by that scale. For 1080 × 2400 at match 1 the scale is 2400 / 1920
  // = 1.25 and the width 1080 / 1.25 = 864 units.
  const Case cases[] = {
      {540, 960, 0.0f, 0.5f, {1080, 1920}},       // same aspect: exact half
      {1080, 1920, 0.5f, 1.0f, {1080, 1920}},
      {1080, 2400, 0.0f, 1.0f, {1080, 2400}},     // taller phone, width matched: more height
      {1080, 2400, 1.0f, 1.25f, {864, 1920}},     // height matched: less width
      {1920, 1080, 0.0f, 1920.0f / 1080.0f, {1080, 607.5f}},
      {1920, 1080, 1.0f, 0.5625f, {3413.333f, 1920}},
      // A blend is a geometric mean: 2^((log2(1) + log2(1.25)) / 2).
      {1080, 2400, 0.5f, std::sqrt(1.25f), {1080.0f / std::sqrt(1.25f), 2400.0f / std::sqrt(1.25f)}},
  };
  Canvas& canvas = MakeCanvas();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " match " << c.match);
    Screen::SetSize(c.width, c.height);
    canvas.SetMatchWidthOrHeight(c.match);
    UiSystem::Get().UpdateLayout();
    EXPECT_NEAR(canvas.ScaleFactor(), c.scale, 1e-4f);
    ExpectVec2Near(canvas.Rect().Size(), c.canvasSize, 0.01f);
    // Whatever the scale, the canvas has to cover the whole screen once its units are turned back
    // into pixels.
    const ScreenRect r = ScreenRectOf(canvas.Rect());
    ExpectVec2Near(r.min, {0, 0}, 0.01f);
    ExpectVec2Near(r.max, {static_cast<float>(c.width), static_cast<float>(c.height)}, 0.01f);
  }
}

TEST_F(CanvasLayoutTest, FitKeepsTheWholeReferenceOnTheScreenAndALandscapeLayoutInACentredColumn) {
  struct Case {
    int width, height;
    float userScale;
    float scale;
    Vec2 canvasSize;
    ScreenRect onScreen;
  };
  // The scale is the smaller of width / 1080 and height / 1920, times the user scale. At 1280 ×
  // 720 that is min(1.185, 0.375) = 0.375, so the column is 1080 × 0.375 = 405 pixels wide and
  // starts at (1280 - 405) / 2 = 437.5. At user scale 0.8 on 540 × 960 it is 0.5 × 0.8 = 0.4,
  // which makes the canvas 540 / 0.4 = 1350 units wide.
  const Case cases[] = {
      {540, 960, 1.0f, 0.5f, {1080, 1920}, {{0, 0}, {540, 960}}},
      {360, 960, 1.0f, 1.0f / 3.0f, {1080, 2880}, {{0, 0}, {360, 960}}},   // narrow: the width fits
      {1080, 2400, 1.0f, 1.0f, {1080, 2400}, {{0, 0}, {1080, 2400}}},      // a tall phone: more height
      {1280, 720, 1.0f, 0.375f, {1080, 1920}, {{437.5f, 0}, {842.5f, 720}}},  // landscape: a column
      {540, 960, 0.8f, 0.4f, {1350, 2400}, {{0, 0}, {540, 960}}},           // a smaller UI
  };
  Canvas& canvas = MakeCanvas();
  canvas.SetScaleMode(CanvasScaleMode::Fit);
  auto& corner = MakeElement("corner", canvas, {0, 0}, {100, 100});
  corner.Rect().SetAnchors({1, 1}, {1, 1});
  // The centre sits 50 units in from the anchor on both axes, half the element's size, so its
  // top-right corner falls exactly on the canvas corner.
  corner.Rect().SetAnchoredPosition({-50, -50});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.userScale);
    Screen::SetSize(c.width, c.height);
    UiSystem::Get().SetUserScale(c.userScale);
    UiSystem::Get().UpdateLayout();
    EXPECT_NEAR(canvas.ScaleFactor(), c.scale, 1e-4f);
    ExpectVec2Near(canvas.Rect().Size(), c.canvasSize, 0.01f);
    const ScreenRect r = ScreenRectOf(canvas.Rect());
    ExpectVec2Near(r.min, c.onScreen.min, 0.01f);
    ExpectVec2Near(r.max, c.onScreen.max, 0.01f);
    // The top-right corner element stays in the column's corner, inside the screen.
    ExpectVec2Near(ScreenRectOf(corner.Rect()).max, c.onScreen.max, 0.01f);
  }
}

TEST_F(CanvasLayoutTest, AnchorsPlaceElementsOnTheScreen) {
  struct Case {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
    ScreenRect expected;  // pixels on the 540 × 960 screen (0.5 px per unit)
  };
  // The size is the span between the anchors plus sizeDelta, and the anchored position runs from
  // the anchor to the pivot. Offset from the centre: (100, -200) units puts the middle at pixel
  // (270 + 50, 480 - 100) = (320, 380), with 50 and 25 pixels to either side. Stretched with a
  // margin: 1080 - 100 = 980 units is 490 pixels, from 25 to 515.
  const Case cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {{220, 455}, {320, 505}}},
      {"offset from the centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, -200}, {200, 100},
       {{270, 355}, {370, 405}}},
      {"bottom-left corner, pivot bottom-left", {0, 0}, {0, 0}, {0, 0}, {20, 40}, {200, 100},
       {{10, 20}, {110, 70}}},
      {"top-right corner, pivot top-right", {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {200, 100},
       {{430, 900}, {530, 950}}},
      {"top edge, pivot centre", {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, -100}, {200, 100},
       {{220, 885}, {320, 935}}},
      {"stretched with a margin of 50 units", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -100},
       {{25, 25}, {515, 935}}},
      {"stretched across the bottom, 300 high", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 300},
       {{0, 0}, {540, 150}}},
  };
  Canvas& canvas = MakeCanvas();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& go = Make(c.name, &canvas.transform());
    auto& rect = go.AddComponent<RectTransform>();
    rect.SetAnchors(c.anchorMin, c.anchorMax);
    rect.SetPivot(c.pivot);
    rect.SetSizeDelta(c.sizeDelta);
    rect.SetAnchoredPosition(c.anchored);
    // No layout pass runs between the setters and this read, so the setters themselves have to
    // place the rect.
    const ScreenRect r = ScreenRectOf(rect);
    ExpectVec2Near(r.min, c.expected.min);
    ExpectVec2Near(r.max, c.expected.max);
    ExpectVec2Near(rect.AnchoredPosition(), c.anchored);
  }
}

TEST_F(CanvasLayoutTest, ScreenResizeKeepsElementsOnTheirAnchors) {
  Canvas& canvas = MakeCanvas();
  GameObject& go = Make("corner", &canvas.transform());
  auto& rect = go.AddComponent<RectTransform>();
  rect.SetAnchors({1, 1}, {1, 1});
  rect.SetPivot({1, 1});
  rect.SetSizeDelta({200, 100});
  rect.SetAnchoredPosition({-20, -20});

  Screen::SetSize(1080, 2400);  // taller: the canvas grows to 1080 × 2400 units
  Frames(1);                    // layout runs in the frame's input phase
  const ScreenRect r = ScreenRectOf(rect);
  // The scale is now 1, so units are pixels: the top-right corner is (1080 - 20, 2400 - 20) =
  // (1060, 2380), and the other corner lies 200 and 100 below that.
  ExpectVec2Near(r.min, {860, 2280});
  ExpectVec2Near(r.max, {1060, 2380});
  ExpectVec2Near(rect.AnchoredPosition(), {-20, -20});
}

TEST_F(CanvasLayoutTest, ParentResizeCarriesAnchoredChildren) {
  Canvas& canvas = MakeCanvas();
  Image& panel = MakeElement("panel", canvas, {0, 0}, {400, 400});
  GameObject& go = Make("title", &panel.transform());
  auto& title = go.AddComponent<RectTransform>();
  title.SetAnchors({0.5f, 1}, {0.5f, 1});
  title.SetSizeDelta({100, 50});
  title.SetAnchoredPosition({0, -25});
  // The local position counts from the panel's centre: its top edge is at 200, and the title sits
  // 25 below it.
  EXPECT_NEAR(go.transform().LocalPosition().y, 175.0f, 1e-4f);

  panel.Rect().SetSizeDelta({400, 800});  // the top edge moves up by 200
  // The new top edge is at 400, so 400 - 25 = 375. No frame runs in between: resizing the parent
  // has to move the child at once, while its anchored position stays the same.
  EXPECT_NEAR(go.transform().LocalPosition().y, 375.0f, 1e-4f);
  ExpectVec2Near(title.AnchoredPosition(), {0, -25});
}

TEST_F(CanvasLayoutTest, MovingTheTransformDirectlyIsReadBackAsAnchoredPosition) {
  Canvas& canvas = MakeCanvas();
  GameObject& go = Make("row", &canvas.transform());
  auto& rect = go.AddComponent<RectTransform>();
  rect.SetAnchors({0, 0.5f}, {0, 0.5f});  // left edge
  rect.SetAnchoredPosition({300, 0});

  // A world-position tween moves the Transform: 10 pixels right is 20 canvas units.
  const Vec3 world = go.transform().Position();
  go.transform().SetPosition(world + Vec3(10, 0, 0));
  ExpectVec2Near(rect.AnchoredPosition(), {320, 0});
  Frames(1);  // a layout pass keeps the moved place
  // If layout wrote back an anchored position remembered from before the move, the element would
  // jump back 10 pixels here.
  EXPECT_NEAR(go.transform().Position().x, world.x + 10, 1e-3f);
  ExpectVec2Near(rect.AnchoredPosition(), {320, 0});

  // And an anchored move afterwards starts from there.
  rect.SetAnchoredPosition(rect.AnchoredPosition() + Vec2(400, 0));
  // The 400 units add 200 pixels to the 10 already moved.
  EXPECT_NEAR(go.transform().Position().x, world.x + 210, 1e-3f);
}

TEST_F(CanvasLayoutTest, ReparentingKeepsTheWorldPlace) {
  Canvas& canvas = MakeCanvas();
  Image& left = MakeElement("left", canvas, {-200, 0}, {100, 100});
  Image& right = MakeElement("right", canvas, {200, 0}, {100, 100});
  Image& coin = MakeElement("coin", left, {0, 50}, {20, 20});
  const Vec3 world = coin.transform().Position();

  // Passing true keeps the world place, so the anchored position has to be worked out again
  // against the new parent.
  coin.transform().SetParent(&right.transform(), true);
  Frames(1);
  EXPECT_NEAR(coin.transform().Position().x, world.x, 1e-3f);
  EXPECT_NEAR(coin.transform().Position().y, world.y, 1e-3f);
  // The coin stood at -200 units from the canvas centre and its new parent stands at +200, so it
  // is now -400 from that parent. Both parents have y 0, so y stays 50.
  ExpectVec2Near(coin.Rect().AnchoredPosition(), {-400, 50});
}

TEST_F(CanvasLayoutTest, ElementsFollowScaleAndRotationOfTheirTransform) {
  Canvas& canvas = MakeCanvas();
  Image& image = MakeElement("icon", canvas, {0, 0}, {200, 100});
  image.transform().SetLocalScale({2, 2, 1});
  ScreenRect r = ScreenRectOf(image.Rect());
  // The rect is 100 × 50 pixels at scale 1. Doubled about its centre (270, 480), it reaches 100
  // pixels sideways and 50 up and down.
  ExpectVec2Near(r.min, {170, 430});
  ExpectVec2Near(r.max, {370, 530});

  image.transform().SetLocalScale({1, 1, 1});
  image.transform().SetLocalEulerAngles({0, 0, 90});
  const auto c = UiSystem::ScreenCorners(image.Rect());
  // A quarter turn about the screen axis: the 100 × 50 px rect stands 50 wide and 100 high.
  const Vec2 lo = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
  const Vec2 hi = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
  ExpectVec2Near(lo, {245, 430});
  ExpectVec2Near(hi, {295, 530});
}

class ScreenToLocalTest : public UiTest {};

TEST_F(ScreenToLocalTest, OverlayMapsPixelsStraightIntoTheRect) {
  Canvas& canvas = MakeCanvas();
  Image& image = MakeElement("target", canvas, {100, 200}, {200, 100});
  UiSystem::Get().UpdateLayout();
  struct Case {
    Vec2 screen, local;
  };
  // Local points count from the element's centre at (100, 200) units, so canvas point (0, 150)
  // becomes (-100, -50).
  const Case cases[] = {
      {Pixel({100, 200}), {0, 0}},
      {Pixel({0, 150}), {-100, -50}},  // bottom-left corner
      {Pixel({300, 400}), {200, 200}}, // outside, still converted
  };
  for (const Case& c : cases) {
    const auto local = image.Rect().ScreenPointToLocalPoint(c.screen, nullptr);
    ASSERT_TRUE(local.has_value());
    ExpectVec2Near(*local, c.local);
  }
  // This point lies exactly on the bottom-left corner, so the edge counts as inside. The next one
  // is a single unit, half a pixel, further left and is already outside.
  EXPECT_TRUE(image.Rect().ContainsScreenPoint(Pixel({0, 150}), nullptr));
  EXPECT_FALSE(image.Rect().ContainsScreenPoint(Pixel({-1, 150}), nullptr));
}

TEST_F(ScreenToLocalTest, CameraCanvasCoversTheViewLikeAnOverlay) {
  // The same element on an overlay and on a canvas seen through a camera (perspective, then
  // orthographic, with the camera turned and moved) lands on the same pixels, and pixels
  // convert back to the same local points.
  GameObject& cameraObject = Make("UICamera");
  // With the camera off the origin and turned, a canvas placed without regard to the camera's pose
  // would miss the overlay's pixels.
  cameraObject.transform().SetPosition({5, 3, -20});
  cameraObject.transform().SetEulerAngles({10, 30, 0});
  Camera& camera = cameraObject.AddComponent<Camera>();

  Canvas& overlay = MakeCanvas("overlay");
  Image& flat = MakeElement("flat", overlay, {150, -300}, {200, 100});
  Canvas& seen = MakeCanvas("seen");
  seen.SetRenderMode(CanvasRenderMode::ScreenSpaceCamera);
  seen.SetWorldCamera(&camera);
  seen.SetPlaneDistance(50);
  Image& projected = MakeElement("projected", seen, {150, -300}, {200, 100});

  for (bool orthographic : {false, true}) {
    SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
    camera.SetOrthographic(orthographic);
    // Layout runs again after each change of projection, because the size of the view at the plane
    // distance depends on it.
    UiSystem::Get().UpdateLayout();
    const auto a = UiSystem::ScreenCorners(flat.Rect());
    const auto b = UiSystem::ScreenCorners(projected.Rect());
    for (size_t i = 0; i < 4; ++i) ExpectVec2Near(b[i], a[i], 0.05f);
    // Canvas point (250, -280) less the element's centre (150, -300) gives the local point (100,
    // 20), on its right edge.
    const auto local = projected.Rect().ScreenPointToLocalPoint(Pixel({250, -280}), &camera);
    ASSERT_TRUE(local.has_value());
    ExpectVec2Near(*local, {100, 20}, 0.05f);
  }
}

TEST_F(ScreenToLocalTest, PointsBehindTheCameraOrAlongTheRectHaveNoLocalPoint) {
  GameObject& cameraObject = Make("UICamera");
  Camera& camera = cameraObject.AddComponent<Camera>();
  Canvas& canvas = MakeCanvas();
  Image& image = MakeElement("target", canvas, {0, 0});
  // The camera looks along +x: its line of sight runs parallel to the rect (in the z = 0 plane).
  cameraObject.transform().SetEulerAngles({0, 90, 0});
  UiSystem::Get().UpdateLayout();
  // Pixel (270, 480) is the middle of the screen, so its ray is the camera's line of sight itself
  // and never crosses the rect's plane.
  EXPECT_FALSE(image.Rect().ScreenPointToLocalPoint({270, 480}, &camera).has_value());
  // The camera looks along +z again, so only its z decides the next two checks: at 10 the rect's
  // plane lies behind it, at -10 ahead of it.
  cameraObject.transform().SetRotation(kQuatIdentity);
  // Behind the camera.
  cameraObject.transform().SetPosition({270, 480, 10});
  EXPECT_FALSE(image.Rect().ScreenPointToLocalPoint({270, 480}, &camera).has_value());
  // In front of it: hit.
  cameraObject.transform().SetPosition({270, 480, -10});
  EXPECT_TRUE(image.Rect().ScreenPointToLocalPoint({270, 480}, &camera).has_value());
}

TEST_F(CanvasLayoutTest, ARootCanvasLaysOutItsRectsOnlyWhenItsScreenSizeChanged) {
  Canvas& canvas = MakeCanvas();
  GameObject& go = Make("corner", &canvas.transform());
  auto& rect = go.AddComponent<RectTransform>();
  rect.SetAnchors({1, 1}, {1, 1});
  rect.SetPivot({1, 1});
  rect.SetAnchoredPosition({-20, -20});
  UiSystem& ui = UiSystem::Get();
  struct Step {
    const char* name;
    std::function<void()> change;
    size_t layouts;  // whole-hierarchy layouts the next frames add
  };
  // The steps build on one another: the -40 offset and the 1080 × 2400 screen stay in force for
  // the steps after them.
  const std::vector<Step> steps = {
      {"still frames", [] {}, 0},
      {"a rect of its own moves at once", [&] { rect.SetAnchoredPosition({-40, -20}); }, 0},
      {"a new screen size", [] { Screen::SetSize(1080, 2400); }, 1},
      {"disabled and enabled again", [&] { canvas.SetEnabled(false); canvas.SetEnabled(true); }, 1},
      {"a new reference resolution", [&] { canvas.SetReferenceResolution({540, 960}); }, 1},
  };
  // Lets the first layout of the new canvas happen before counting starts, or the still frames
  // would appear to cause it.
  Frames(2);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    const size_t before = ui.HierarchyLayouts();
    s.change();
    // Three frames for at most one expected layout: a canvas that laid out again every frame would
    // add three.
    Frames(3);
    EXPECT_EQ(ui.HierarchyLayouts() - before, s.layouts);
    // Laid out or not, the corner stays on its anchor.
    const ScreenRect r = ScreenRectOf(rect);
    // The pivot is the top-right corner, so that corner is the screen size plus the scaled offset.
    // After the resize it is (1080 - 40, 2400 - 20) = (1040, 2380); with the 540 × 960 reference
    // the scale is 2 and it is (1000, 2360).
    ExpectVec2Near(r.max, Vec2(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())) +
                              (rect.AnchoredPosition() * canvas.ScaleFactor()));
  }
}

TEST_F(CanvasLayoutTest, ACanvasAlwaysAnswersWithTheRectItsObjectHasNow) {
  Canvas& canvas = MakeCanvas();
  RectTransform* first = canvas.gameObject().GetComponent<RectTransform>();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(&canvas.Rect(), first);
  EXPECT_EQ(&canvas.Rect(), first) << "asked again";
  // The rect goes: the canvas makes a new one rather than answer with the old one, before the
  // old one's memory goes at the end of the frame and after.
  DestroyImmediate(*first);
  RectTransform& second = canvas.Rect();
  EXPECT_TRUE(second.Exists());
  // The replacement has to be a real component of the object, so that a lookup through the object
  // and the canvas agree on one rect.
  EXPECT_EQ(canvas.gameObject().GetComponent<RectTransform>(), &second);
  Frames(1);
  // The end of the frame must not take the new rect away or make the canvas create a third.
  EXPECT_EQ(&canvas.Rect(), &second);
  ExpectVec2Near(canvas.Rect().Size(), {1080, 1920}, 0.01f);  // laid out for the screen
}
