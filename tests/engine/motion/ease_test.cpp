// Easing curves at sampled times, and the default easing that tweens without one use.

#include <cmath>

#include <gtest/gtest.h>

#include "engine/motion/ease.h"

using namespace engine;

TEST(EaseTest, CurvesAtSampledTimes) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  const Case cases[] = {
      {Ease::Linear, 0.25f, 0.25f},       {Ease::Linear, 0.5f, 0.5f},
      {Ease::InSine, 0.5f, 0.2928932f},   {Ease::OutSine, 0.5f, 0.7071068f},
      {Ease::InOutSine, 0.25f, 0.1464466f},
      {Ease::InQuad, 0.25f, 0.0625f},     {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::OutQuad, 0.25f, 0.4375f},    {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},      {Ease::InCubic, 0.25f, 0.015625f},
      {Ease::OutCubic, 0.5f, 0.875f},     {Ease::InOutCubic, 0.25f, 0.0625f},
      // Back curves dip below 0 / rise above 1 by about 10 % at the default overshoot.
      {Ease::InBack, 0.5f, -0.0876975f},  {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::InOutBack, 0.25f, -0.0996818f},
      {Ease::OutBounce, 0.25f, 0.4726563f}, {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::OutBounce, 0.9f, 0.988125f}, {Ease::InBounce, 0.5f, 0.234375f},
      {Ease::InOutBounce, 0.25f, 0.1171875f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "ease " << static_cast<int>(c.ease) << " at " << c.t);
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f);
  }
}

TEST(EaseTest, EveryCurveStartsAtZeroEndsAtOneAndClampsItsInput) {
  for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
    const Ease e = static_cast<Ease>(i);
    SCOPED_TRACE(i);
    EXPECT_NEAR(Evaluate(e, 0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(Evaluate(e, 1.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(Evaluate(e, -3.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(Evaluate(e, 7.0f), 1.0f, 1e-6f);
  }
}

TEST(EaseTest, OvershootShapesTheBackCurves) {
  // A small overshoot (the sliding row of the backpack uses 0.2) barely leaves [0, 1].
  EXPECT_NEAR(Evaluate(Ease::OutBack, 0.5f, 0.2f), 0.9f, 1e-6f);
  EXPECT_NEAR(Evaluate(Ease::InBack, 0.5f, 0.0f), 0.125f, 1e-6f);  // zero overshoot is a cubic
  float peak = 0.0f;
  for (int i = 0; i <= 1000; ++i) peak = std::max(peak, Evaluate(Ease::OutBack, i / 1000.0f));
  EXPECT_NEAR(peak, 1.1f, 0.001f);
}

TEST(EaseTest, DefaultIsOutQuad) { EXPECT_EQ(kDefaultEase, Ease::OutQuad); }
