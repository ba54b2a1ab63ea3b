// The landing sequence of each activation: "Falling" cleared near the tiles, then the landing
// feedback with a light pulse once grounded, then a medium pulse and the joystick.

#include <gtest/gtest.h>

#include "player_fixture.h"

namespace playertest {
namespace {

using kits::haptics::HapticType;

class PlayerEffectsTest : public PlayerTest {
 protected:
  bool Falling() const { return c.animator->GetBool("Falling"); }
  bool JoystickShown() const { return c.joystick->gameObject().ActiveSelf(); }
  /// Frames until `done` holds (at most `limit`); the game time then.
  double RunUntil(const std::function<bool()>& done, int limit = 600) {
    for (int i = 0; i < limit && !done(); ++i) Frames(1);
    return engine::Time::GameTime();
  }

  CharacterParts c;
};

TEST_F(PlayerEffectsTest, ADropFromHighUpLandsWithBothPulsesInOrder) {
  MakeFloor();
  c = MakeCharacter();
  DropIn(c, {0.0f, 33.0f, 0.0f});
  const double start = engine::Time::GameTime();
  EXPECT_TRUE(Falling()) << "the animator starts in the fall";

  const double cleared = RunUntil([&] { return !Falling(); });
  ASSERT_FALSE(Falling());
  const float height = c.motor->TransientPosition().y;
  EXPECT_LE(height, 2.0f) << "cleared once the tiles are within the threshold";
  EXPECT_GT(height, 1.0f) << "and no later than about one physics step after";
  EXPECT_FALSE(c.motor->GroundingStatus().isStableOnGround);
  EXPECT_EQ(Pulses(HapticType::LightImpact), 0u);

  const double landed = RunUntil([&] { return Pulses(HapticType::LightImpact) > 0; });
  EXPECT_TRUE(c.motor->GroundingStatus().isStableOnGround);
  EXPECT_EQ(c.feedback->PlayCount(), 1);
  EXPECT_EQ(Pulses(HapticType::MediumImpact), 0u);
  EXPECT_FALSE(JoystickShown());

  const double second = RunUntil([&] { return Pulses(HapticType::MediumImpact) > 0; });
  EXPECT_NEAR(second - landed, 0.2, 1.0 / 60.0 + 1e-9);
  EXPECT_TRUE(JoystickShown());
  EXPECT_LT(start, cleared);
  EXPECT_EQ(kits::haptics::Haptics::Get().PulseTypes(),
            (std::vector<HapticType>{HapticType::LightImpact, HapticType::MediumImpact}));

  Frames(120);
  EXPECT_EQ(kits::haptics::Haptics::Get().TotalCount(), 2u) << "the sequence runs once per activation";
}

TEST_F(PlayerEffectsTest, OverAGapFallingClearsAtOnceAndTheLandingWaitsForGround) {
  MakeFloor(0.0f, 4.0f, {50.0f, 0.0f, 0.0f});  // tiles elsewhere, none below
  c = MakeCharacter();
  DropIn(c, {0.0f, 33.0f, 0.0f});
  Frames(5);
  EXPECT_TRUE(Falling());
  Frames(1);  // 0.1 s: the first probe
  EXPECT_FALSE(Falling()) << "nothing within 100 below counts as the fall ending";
  Frames(180);
  EXPECT_EQ(kits::haptics::Haptics::Get().TotalCount(), 0u);
  EXPECT_EQ(c.feedback->PlayCount(), 0);
  EXPECT_FALSE(JoystickShown());
}

TEST_F(PlayerEffectsTest, TheThresholdItselfCountsAsTheEndOfTheFall) {
  struct Case {
    float height;
    bool cleared;
  };
  const Case cases[] = {{2.0f, true}, {1.0f, true}, {2.05f, false}, {150.0f, true}};
  // Side by side, each over a floor of its own. Without a controller a character hangs where
  // it is put, so the first probe sees exactly this height.
  std::vector<CharacterParts> characters;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const float x = 10.0f * static_cast<float>(i);
    MakeFloor(0.0f, 4.0f, {x, 0.0f, 0.0f});
    characters.push_back(MakeCharacter(false));
    DropIn(characters.back(), {x, cases[i].height, 0.0f});
  }
  Frames(6);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].height);
    EXPECT_EQ(characters[i].motor->TransientPosition().y, cases[i].height);
    EXPECT_EQ(!characters[i].animator->GetBool("Falling"), cases[i].cleared);
  }
}

TEST_F(PlayerEffectsTest, ReactivationReplaysTheWholeSequence) {
  MakeFloor();
  c = MakeCharacter();
  DropIn(c, {0.0f, 10.0f, 0.0f});
  RunUntil([&] { return JoystickShown(); });
  ASSERT_EQ(Pulses(HapticType::MediumImpact), 1u);

  // Mid-game: out and in again, dropped from above.
  c.object->SetActive(false);
  DropIn(c, {0.0f, 10.0f, 0.0f});
  EXPECT_TRUE(Falling()) << "the animator starts over in the fall";
  Frames(3);
  EXPECT_TRUE(Falling());
  RunUntil([&] { return Pulses(HapticType::MediumImpact) == 2; });
  EXPECT_EQ(Pulses(HapticType::LightImpact), 2u);
  EXPECT_EQ(Pulses(HapticType::MediumImpact), 2u);
  EXPECT_EQ(c.feedback->PlayCount(), 2);
}

TEST_F(PlayerEffectsTest, AGameThatEndsMidFallAbandonsTheSequence) {
  MakeFloor();
  c = MakeCharacter();
  DropIn(c, {0.0f, 33.0f, 0.0f});
  Frames(30);
  ASSERT_TRUE(Falling());
  c.object->SetActive(false);
  Frames(300);
  EXPECT_EQ(kits::haptics::Haptics::Get().TotalCount(), 0u);
  EXPECT_FALSE(JoystickShown());

  DropIn(c, {0.0f, 5.0f, 0.0f});
  RunUntil([&] { return JoystickShown(); });
  EXPECT_EQ(Pulses(HapticType::LightImpact), 1u);
  EXPECT_EQ(Pulses(HapticType::MediumImpact), 1u);
}

}  // namespace
}  // namespace playertest
