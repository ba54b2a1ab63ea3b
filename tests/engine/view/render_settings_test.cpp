// Scene fog, tweened as the shop zones do, and the outline highlight's settings.

#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "engine/motion/tween.h"
#include "engine/view/outline.h"
#include "engine/view/render_settings.h"
#include "runtime_fixture.h"

using namespace engine;

// Checks fog values, how a tween drives them over frames, and when an outline counts as shown.
// `RenderSettings::Get` gives the settings shared within one runtime, and a restart brings the
// defaults back.
class RenderSettingsTest : public testsupport::RuntimeTest {};

TEST_F(RenderSettingsTest, FogEndDistanceTweensWithTheDefaultEase) {
  RenderSettings& settings = RenderSettings::Get();
  settings.SetFogEndDistance(45.0f);
  bool done = false;
  // The start value is read through the getter, 45 here. The lambdas hold references to locals, so
  // the tween has to finish, as it does after 120 frames, before the test returns.
  Tween::To([&] { return settings.FogEndDistance(); }, [&](float d) { settings.SetFogEndDistance(d); }, 85.0f, 2.0f)
      .OnComplete([&] { done = true; });
  Frames(60);
  EXPECT_NEAR(settings.FogEndDistance(), 45.0f + 40.0f * 0.75f, 1e-3f);  // out-quad at half time
  Frames(60);
  EXPECT_EQ(settings.FogEndDistance(), 85.0f);
  EXPECT_TRUE(done);

  // Each runtime starts from the defaults again.
  Restart();
  EXPECT_EQ(RenderSettings::Get().FogEndDistance(), 300.0f);
  EXPECT_FALSE(RenderSettings::Get().Fog());
}

TEST_F(RenderSettingsTest, FogAmountIsLinearBetweenStartAndEnd) {
  RenderSettings& s = RenderSettings::Get();
  s.SetFogStartDistance(10.0f);
  s.SetFogEndDistance(50.0f);
  EXPECT_EQ(s.FogAmount(100.0f), 0.0f);  // fog off
  s.SetFog(true);
  struct Case {
    float distance, expected;
  };
  // At distance 30 the amount is (30 - 10) / (50 - 10) = 0.5; outside the range it is clamped to 0
  // or 1.
  const Case cases[] = {{0, 0}, {10, 0}, {30, 0.5f}, {50, 1}, {80, 1}};
  for (const auto& c : cases) EXPECT_NEAR(s.FogAmount(c.distance), c.expected, 1e-6f) << c.distance;
  s.SetFogEndDistance(5.0f);  // end before start: a hard edge at the end
  // The plain linear formula would give (4 - 10) / (5 - 10) = 1.2 here, full fog in front of the
  // end, so this order of distances needs its own case.
  EXPECT_EQ(s.FogAmount(4.0f), 0.0f);
  EXPECT_EQ(s.FogAmount(6.0f), 1.0f);
}

TEST_F(RenderSettingsTest, OutlineIsShownOnlyWhileEnabledAndActive) {
  GameObject& tower = Make("tower");
  Outline& outline = tower.AddComponent<Outline>();
  outline.SetWidth(25.0f);
  EXPECT_EQ(outline.Width(), Outline::kMaxWidth);
  outline.SetWidth(-1.0f);
  EXPECT_EQ(outline.Width(), 0.0f);
  // A width of 0 does not count as hidden.
  EXPECT_TRUE(outline.IsShown());
  outline.SetEnabled(false);
  EXPECT_FALSE(outline.IsShown());
  // Enabled again first, so that the inactive object is the sole reason for the next result.
  outline.SetEnabled(true);
  tower.SetActive(false);
  EXPECT_FALSE(outline.IsShown());
}
