// UI elements as tween targets: what the game's fades, fills and slides do to the draw list.

#include <gtest/gtest.h>

#include "engine/motion/tween.h"
#include "ui_fixture.h"

using namespace engine;
using uitest::UiTest;

// Runs tweens on UI elements for a set number of frames and checks the values they leave, on the
// elements and in the draw list or on the screen. A frame advances 1/60 of a second, so 30 frames
// are half of a one-second tween. The draw list is built afresh when asked for, so it shows the
// state after the last frame run.
class UiTweenTest : public UiTest {
 protected:
  // ADD_FAILURE is used because gtest's ASSERT macros need a function that returns void. The -1
  // lies outside the alpha range, so the caller's comparison fails too.
  float DrawnAlpha(const Graphic& g) {
    for (const auto& item : UiSystem::Get().BuildDrawList())
      if (item.graphic.Get() == &g) return item.color.a;
    ADD_FAILURE() << "not drawn";
    return -1;
  }
};

TEST_F(UiTweenTest, FadesOfLabelsAndGroupsReachTheDrawnColour) {
  Canvas& canvas = MakeCanvas();
  Image& row = MakeElement("row", canvas, {0, 0});
  auto& group = row.gameObject().AddComponent<CanvasGroup>();
  Text& label = MakeElement<Text>("reward", row, {0, 0});

  Tween::Fade(label, 0.0f, 1.0f).SetEase(Ease::Linear);
  Tween::Fade(group, 0.5f, 1.0f).SetEase(Ease::Linear);
  Frames(30);
  EXPECT_NEAR(label.Alpha(), 0.5f, 1e-3f);
  EXPECT_NEAR(group.Alpha(), 0.75f, 1e-3f);
  // A label's drawn alpha is its own times its group's: 0.5 × 0.75 = 0.375.
  EXPECT_NEAR(DrawnAlpha(label), 0.5f * 0.75f, 1e-3f);
  EXPECT_NEAR(DrawnAlpha(row), 0.75f, 1e-3f);
  Frames(30);
  // A fully faded label must still be in the draw list, or DrawnAlpha would report a failure.
  EXPECT_NEAR(DrawnAlpha(label), 0.0f, 1e-6f);
  EXPECT_NEAR(DrawnAlpha(row), 0.5f, 1e-6f);
}

TEST_F(UiTweenTest, RingEmptiesOverItsCountdown) {
  Canvas& canvas = MakeCanvas();
  Image& ring = MakeElement("ring", canvas, {0, 0}, {300, 300});
  ring.SetType(ImageType::Filled);
  ring.SetFillAmount(1.0f);
  Tween::FillAmount(ring, 0.0f, 10.0f).SetEase(Ease::Linear);
  Frames(300);
  EXPECT_NEAR(ring.FillAmount(), 0.5f, 1e-3f);
  Frames(300);
  EXPECT_FLOAT_EQ(ring.FillAmount(), 0.0f);
  const auto items = UiSystem::Get().BuildDrawList();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_FLOAT_EQ(items[0].fillAmount, 0.0f);
}

TEST_F(UiTweenTest, AnchoredSlideMovesTheElementOnScreen) {
  Canvas& canvas = MakeCanvas();
  Image& row = MakeElement("row", canvas, {400, 0}, {200, 100});  // hidden to the right
  Tween::AnchorPos(row.Rect(), Vec2(0, 0), 0.5f).SetEase(Ease::OutBack, 0.2f);
  Frames(31);
  EXPECT_NEAR(row.Rect().AnchoredPosition().x, 0.0f, 1e-3f);
  EXPECT_NEAR(UiSystem::ScreenCenter(row.Rect()).x, 270.0f, 1e-3f);
  // A world-position tween of the same element is seen as an anchored move.
  Tween::Move(row.transform(), row.transform().Position() + Vec3(50, 0, 0), 0.2f);
  Frames(13);
  // The 50 pixels moved in world space are 100 canvas units. The tween takes 12 frames, and the
  // thirteenth leaves room for rounding.
  EXPECT_NEAR(row.Rect().AnchoredPosition().x, 100.0f, 1e-2f);
}
