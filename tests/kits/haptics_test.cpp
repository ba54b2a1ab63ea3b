// Haptic pulses are recorded and announced; feedback presets play their steps on time.

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/view/device_feedback.h"
#include "kits/haptics/feedback_player.h"
#include "kits/haptics/haptics.h"
#include "runtime_fixture.h"

using namespace engine;
using namespace kits::haptics;

// Adds nothing to RuntimeTest. The tests compare pulse counts and records with absolute numbers,
// so each one relies on starting with an empty Haptics record and frame count 0.
class HapticsTest : public testsupport::RuntimeTest {};

TEST_F(HapticsTest, PulsesAreRecordedInOrderWithTheirFrame) {
  Haptics::Play(HapticType::Success);
  Frames(2);
  Haptics::Play(HapticType::LightImpact);
  Haptics::Play(HapticType::LightImpact);
  Haptics::Play(HapticType::RigidImpact);

  const Haptics& h = Haptics::Get();
  EXPECT_EQ(h.PulseTypes(), (std::vector<HapticType>{HapticType::Success, HapticType::LightImpact,
                                                     HapticType::LightImpact, HapticType::RigidImpact}));
  // No frame has run before the first pulse, so it carries frame 0; the other three follow
  // Frames(2) and carry frame 2.
  EXPECT_EQ(h.Pulses().front().frame, 0);
  EXPECT_EQ(h.Pulses().back().frame, 2);
  EXPECT_EQ(h.Count(HapticType::LightImpact), 2u);
  EXPECT_EQ(h.Count(HapticType::Failure), 0u);
  EXPECT_EQ(h.TotalCount(), 4u);
  // Clearing resets the counters as well as the list, so TotalCount drops from 4 to 0.
  Haptics::Get().ClearRecord();
  EXPECT_TRUE(Haptics::Get().Pulses().empty());
  EXPECT_EQ(Haptics::Get().TotalCount(), 0u);
}

TEST_F(HapticsTest, TheWindowHookHearsEveryPulse) {
  std::vector<HapticType> rumbled;
  float strongest = 0.0f;
  // The handler writes to locals by reference, so no pulse may reach it once this test body has
  // ended. No frame runs before the checks below, so Play has to announce each pulse before it
  // returns.
  Haptics::Get().OnPulse.Subscribe(this, [&](const HapticPulse& p) {
    rumbled.push_back(p.type);
    strongest = std::max(strongest, Haptics::ProfileOf(p.type).lowFrequency);
  });
  Haptics::Play(HapticType::MediumImpact);
  Haptics::Play(HapticType::Failure);
  EXPECT_EQ(rumbled, (std::vector<HapticType>{HapticType::MediumImpact, HapticType::Failure}));
  EXPECT_GT(strongest, 0.0f);
  // Every kind has a felt rumble.
  for (HapticType t : {HapticType::Success, HapticType::Failure, HapticType::LightImpact, HapticType::MediumImpact,
                       HapticType::RigidImpact}) {
    const RumbleProfile p = Haptics::ProfileOf(t);
    EXPECT_GT(p.duration, 0.0f) << HapticTypeName(t);
    // The two strengths are summed because a kind may use just one of them.
    EXPECT_GT(p.lowFrequency + p.highFrequency, 0.0f) << HapticTypeName(t);
  }
}

TEST_F(HapticsTest, RecordKeepsTheLatestPulsesButCountsAll) {
  // With the Success pulse this makes kRecordLimit + 11 plays, so the 11 oldest entries fall out
  // of the list. The per-type count still reports kRecordLimit + 10, which means it can't be
  // derived from the list.
  for (size_t i = 0; i < Haptics::kRecordLimit + 10; ++i) Haptics::Play(HapticType::RigidImpact);
  Haptics::Play(HapticType::Success);
  EXPECT_EQ(Haptics::Get().Pulses().size(), Haptics::kRecordLimit);
  EXPECT_EQ(Haptics::Get().Pulses().back().type, HapticType::Success);
  EXPECT_EQ(Haptics::Get().Count(HapticType::RigidImpact), Haptics::kRecordLimit + 10);
}

TEST_F(HapticsTest, CameraShakeFadesOutAndEnds) {
  EXPECT_EQ(Haptics::Get().ShakeOffset(), Vec3(0.0f));
  Haptics::Get().Shake(0.5f, 0.5f);
  Frames(3);
  const float early = glm::length(Haptics::Get().ShakeOffset());
  EXPECT_GT(early, 0.0f);
  EXPECT_LE(early, 0.5f * 1.5f);  // within the amplitude on every axis
  // 3 + 30 frames at 1/60 s make 0.55 s, just past the shake's 0.5 s. The comparison after it is
  // exact, so the offset must end at zero and not merely come close.
  Frames(30);                     // past its half second
  EXPECT_EQ(Haptics::Get().ShakeOffset(), Vec3(0.0f));
  Haptics::Get().Shake(0.0f, 1.0f);  // nothing to shake: not recorded
  Haptics::Get().Shake(1.0f, -1.0f);
  // The one entry is the first shake: it stays in the record after it has ended, while a zero
  // amplitude or a negative duration adds none.
  EXPECT_EQ(Haptics::Get().Shakes().size(), 1u);
}

class FeedbackPlayerTest : public testsupport::RuntimeTest {
 protected:
  // The new object holds the player, so the returned reference is good only while that object
  // exists.
  FeedbackPlayer& MakePlayer(FeedbackPreset preset) {
    auto& player = Make("Character").AddComponent<FeedbackPlayer>();
    player.SetPreset(std::move(preset));
    return player;
  }
  std::vector<int64_t> PulseFrames() const {
    std::vector<int64_t> frames;
    for (const auto& p : Haptics::Get().Pulses()) frames.push_back(p.frame);
    return frames;
  }
};

TEST_F(FeedbackPlayerTest, StepsPlayAtTheirDelays) {
  std::vector<int64_t> calledAt;
  // The steps are deliberately not listed by delay (0.2, none, 0.1, none), so the checks show that
  // the delay decides when a step runs, not its place in the list.
  FeedbackPlayer& player = MakePlayer({"hit",
                                       {FeedbackStep::Pulse(HapticType::MediumImpact, 0.2),
                                        FeedbackStep::Pulse(HapticType::LightImpact),
                                        FeedbackStep::Call([&](GameObject&) { calledAt.push_back(Time::FrameCount()); }, 0.1),
                                        FeedbackStep::Shake(0.1f, 0.2f)}});
  // Starting at frame 1 separates delays counted from Play from delays counted from time zero,
  // which would land one frame earlier, in frames 6 and 12.
  Frames(1);
  player.Play();
  EXPECT_EQ(player.PlayCount(), 1);
  // Immediate steps run inside Play.
  EXPECT_EQ(Haptics::Get().PulseTypes(), std::vector<HapticType>{HapticType::LightImpact});
  // Exactly one shake, from the Shake step: the LightImpact pulse adds none of its own.
  EXPECT_EQ(Haptics::Get().Shakes().size(), 1u);
  Frames(20);
  // Delays are measured from Play (frame 1, t = 1/60): 0.1 s is reached in frame 7, 0.2 s in 13.
  EXPECT_EQ(calledAt, std::vector<int64_t>{7});
  EXPECT_EQ(Haptics::Get().PulseTypes(), (std::vector<HapticType>{HapticType::LightImpact, HapticType::MediumImpact}));
  EXPECT_EQ(PulseFrames(), (std::vector<int64_t>{1, 13}));
}

TEST_F(FeedbackPlayerTest, DelayedStepsDieWithTheObjectsActivity) {
  // 0.5 s is 30 frames, so the step is still waiting when the object is switched off after 5, and
  // the 60 frames that follow run well past its time.
  FeedbackPlayer& player = MakePlayer({"late", {FeedbackStep::Pulse(HapticType::Success, 0.5)}});
  player.Play();
  Frames(5);
  player.gameObject().SetActive(false);  // the character is hidden at game end
  Frames(60);
  EXPECT_TRUE(Haptics::Get().Pulses().empty());
  player.Play();  // nothing plays on an inactive object
  EXPECT_EQ(player.PlayCount(), 1);
  player.gameObject().SetActive(true);
  player.Play();
  player.Stop();
  // Long enough for both the step cancelled by Stop and the one pending before deactivation to
  // show up, had either survived.
  Frames(60);
  EXPECT_TRUE(Haptics::Get().Pulses().empty());
}

TEST_F(FeedbackPlayerTest, LandingPresetShakesTheCamera) {
  FeedbackPlayer& player = MakePlayer(FeedbackPreset::Landing());
  player.Play();
  EXPECT_EQ(player.Preset().name, "Landing");
  // Checked before a frame runs, so the preset's shake must start inside Play; the offset is read
  // only after two frames.
  ASSERT_EQ(Haptics::Get().Shakes().size(), 1u);
  Frames(2);
  EXPECT_NE(Haptics::Get().ShakeOffset(), Vec3(0.0f));
}

TEST_F(HapticsTest, WithVibrationOffNothingIsFeltRecordedOrShaken) {
  int announced = 0, rumbled = 0;
  Haptics::Get().OnPulse.Subscribe(this, [&](const HapticPulse&) { ++announced; });
  // Listens one level below OnPulse, at the device, so a rumble sent without an announcement would
  // be noticed too.
  DeviceFeedback::Get().OnRumble.Subscribe(this, [&](const RumbleRequest&) { ++rumbled; });
  Haptics::Get().SetEnabled(false);
  for (HapticType type : {HapticType::Success, HapticType::Failure, HapticType::LightImpact, HapticType::MediumImpact,
                          HapticType::RigidImpact})
    Haptics::Play(type);
  Frames(1);
  EXPECT_EQ(announced, 0);
  EXPECT_EQ(rumbled, 0) << "no gamepad rumble";
  EXPECT_EQ(Haptics::Get().TotalCount(), 0u);
  EXPECT_TRUE(Haptics::Get().Shakes().empty()) << "a pulse's own shake is part of the vibration";
  EXPECT_EQ(Haptics::Get().ShakeOffset(), Vec3(0.0f));

  Haptics::Get().SetEnabled(true);
  Haptics::Play(HapticType::Failure);
  // Exactly one: the five pulses played while disabled are dropped, not held back until the switch
  // is on again.
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(rumbled, 1);
  EXPECT_EQ(Haptics::Get().Count(HapticType::Failure), 1u);
}
