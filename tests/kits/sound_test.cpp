// The synthesised cues and their mixer: each cue comes out of the mix as its samples, a crowd of
// voices never clips, the voice limits hold, and the kit obeys its switch and volume.

#include <algorithm>
#include <cmath>
#include <numeric>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/audio_output.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "kits/sound/mixer.h"
#include "kits/sound/sound_kit.h"
#include "kits/sound/synth.h"
#include "runtime_fixture.h"

using kits::sound::Cue;
using kits::sound::Mixer;

namespace {

constexpr int kRate = engine::AudioOutput::kSampleRate;

std::vector<Cue> AllCues() {
  std::vector<Cue> cues;
  for (size_t i = 0; i < kits::sound::kCueCount; ++i) cues.push_back(static_cast<Cue>(i));
  return cues;
}

/// `frames` stereo frames from the mixer, rendered in blocks as a device would pull them.
std::vector<float> RenderFrames(Mixer& mixer, size_t frames, size_t block = 512) {
  std::vector<float> out(frames * 2);
  for (size_t at = 0; at < frames; at += block) {
    const size_t n = std::min(block, frames - at);
    mixer.Render(std::span<float>(out).subspan(at * 2, n * 2));
  }
  return out;
}

std::vector<float> Channel(const std::vector<float>& stereo, size_t channel) {
  std::vector<float> out(stereo.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) out[i] = stereo[2 * i + channel];
  return out;
}

float Peak(const std::vector<float>& samples) {
  float peak = 0.0f;
  for (float s : samples) peak = std::max(peak, std::abs(s));
  return peak;
}

/// How much of `part` is in `mix`: their correlation over the part's length, 1 for the same shape.
double Correlation(const std::vector<float>& mix, const std::vector<float>& part) {
  double dot = 0, a = 0, b = 0;
  for (size_t i = 0; i < part.size() && i < mix.size(); ++i) {
    dot += double(mix[i]) * part[i];
    a += double(mix[i]) * mix[i];
    b += double(part[i]) * part[i];
  }
  return a > 0 && b > 0 ? dot / std::sqrt(a * b) : 0.0;
}

/// Sign changes per second over [from, to) seconds: a rough measure of pitch and brightness.
double CrossingsPerSecond(const std::vector<float>& s, double from, double to) {
  const size_t begin = static_cast<size_t>(from * kRate), end = std::min(s.size(), static_cast<size_t>(to * kRate));
  int crossings = 0;
  for (size_t i = begin + 1; i < end; ++i) crossings += (s[i - 1] < 0) != (s[i] < 0) ? 1 : 0;
  return crossings / (static_cast<double>(end - begin) / kRate);
}

}  // namespace

TEST(SoundSynth, EveryCueIsMadeTheSameEachTimeAtItsPeakAndEndsInSilence) {
  for (Cue cue : AllCues()) {
    SCOPED_TRACE(kits::sound::NameOf(cue));
    const std::vector<float> samples = kits::sound::Synthesize(cue, kRate);
    ASSERT_GT(samples.size(), static_cast<size_t>(kRate / 50)) << "at least 20 ms";
    EXPECT_LT(samples.size(), static_cast<size_t>(2 * kRate)) << "at most 2 s";
    EXPECT_NEAR(Peak(samples), kits::sound::PeakOf(cue), 1e-4f);
    EXPECT_LT(kits::sound::PeakOf(cue), Mixer::kCeiling);
    EXPECT_EQ(samples, kits::sound::Synthesize(cue, kRate)) << "no randomness from outside";
    EXPECT_LT(std::abs(samples.back()), 1e-3f) << "faded out, no click at the end";
  }
}

TEST(SoundSynth, TheCuesSoundAsTheyAreMeant) {
  auto cue = [](Cue c) { return kits::sound::Synthesize(c, kRate); };
  // Metal rings high, an axe in wood knocks low.
  EXPECT_GT(CrossingsPerSecond(cue(Cue::ImpactIron), 0.0, 0.1), 2.0 * CrossingsPerSecond(cue(Cue::ImpactWood), 0.0, 0.1));
  EXPECT_GT(CrossingsPerSecond(cue(Cue::SwordHit), 0.0, 0.2), 2.0 * CrossingsPerSecond(cue(Cue::SpearHit), 0.0, 0.2));
  // The win sting climbs, the lose sting falls.
  const auto win = cue(Cue::WinSting), lose = cue(Cue::LoseSting);
  EXPECT_LT(CrossingsPerSecond(win, 0.0, 0.11), CrossingsPerSecond(win, 0.25, 0.35));
  EXPECT_GT(CrossingsPerSecond(lose, 0.0, 0.2), CrossingsPerSecond(lose, 0.45, 0.65));
  // A tower's fall is the longest and lowest cue.
  const auto fall = cue(Cue::TowerFall);
  for (Cue other : AllCues())
    if (other != Cue::TowerFall) {
      EXPECT_LT(cue(other).size(), fall.size()) << kits::sound::NameOf(other);
    }
  // Its rumble, once the debris has settled, is lower than any other cue's sound.
  const double rumble = CrossingsPerSecond(fall, 0.9, 1.5);
  for (Cue other : {Cue::ImpactStone, Cue::PurchaseKnock, Cue::SpearHit, Cue::ArrowLand, Cue::ButtonPress})
    EXPECT_LT(rumble, CrossingsPerSecond(cue(other), 0.0, 0.05)) << kits::sound::NameOf(other);
}

TEST(SoundMixer, EachCueAloneComesOutAsItsSamplesOnBothChannels) {
  for (Cue cue : AllCues()) {
    SCOPED_TRACE(kits::sound::NameOf(cue));
    Mixer mixer(kRate);
    mixer.Play(cue);
    const std::vector<float>& samples = mixer.Samples(cue);
    const std::vector<float> out = RenderFrames(mixer, samples.size() + 300);
    const auto left = Channel(out, 0), right = Channel(out, 1);
    for (size_t i = 0; i < samples.size(); i += 97) {
      ASSERT_NEAR(left[i], samples[i], 1e-5f) << "frame " << i;
      ASSERT_NEAR(right[i], samples[i], 1e-5f) << "frame " << i;
    }
    EXPECT_EQ(Peak(std::vector<float>(left.begin() + static_cast<long>(samples.size()), left.end())), 0.0f)
        << "silence once it is over";
    EXPECT_EQ(mixer.ActiveVoices(), 0u);
  }
}

// Cues are made when first asked for or by PrepareNext, whichever comes first, once each and
// as their recipes say; PrepareNext passes over those made already. At a rate no other test
// uses, so nothing is made before the test.
TEST(SoundMixer, EachCueIsMadeOnceWhenFirstAskedForOrPrepared) {
  constexpr int kFreshRate = 22050;
  Mixer mixer(kFreshRate);
  EXPECT_EQ(mixer.Prepared(), 0u) << "a new mixer makes nothing yet";
  const std::vector<float>& asked = mixer.Samples(Cue::LoseSting);
  EXPECT_EQ(asked, kits::sound::Synthesize(Cue::LoseSting, kFreshRate));
  EXPECT_EQ(mixer.Prepared(), 1u);
  size_t prepared = 0;
  while (mixer.PrepareNext()) ASSERT_LE(++prepared, kits::sound::kCueCount);
  EXPECT_EQ(prepared, kits::sound::kCueCount - 1) << "the one asked for is not made again";
  EXPECT_EQ(mixer.Prepared(), kits::sound::kCueCount);
  const Mixer another(kFreshRate);
  for (Cue cue : AllCues()) {
    SCOPED_TRACE(kits::sound::NameOf(cue));
    EXPECT_EQ(&another.Samples(cue), &mixer.Samples(cue)) << "one copy for every mixer of the rate";
    EXPECT_EQ(mixer.Samples(cue), kits::sound::Synthesize(cue, kFreshRate));
  }
  EXPECT_EQ(&mixer.Samples(Cue::LoseSting), &asked);
}

TEST(SoundMixer, AMixHoldsEveryCuePlayedIntoIt) {
  Mixer mixer(kRate);
  const Cue played[] = {Cue::ImpactIron, Cue::CoinToWallet, Cue::ArrowRelease};
  for (Cue c : played) mixer.Play(c);
  const auto left = Channel(RenderFrames(mixer, kRate / 2), 0);
  for (Cue c : played) EXPECT_GT(Correlation(left, mixer.Samples(c)), 0.3) << kits::sound::NameOf(c);
  EXPECT_LT(Correlation(left, mixer.Samples(Cue::TowerFall)), 0.1) << "and nothing that was not played";
}

TEST(SoundMixer, ACrowdOfVoicesNeverClipsAndTheLimitsHold) {
  Mixer mixer(kRate);
  float loudest = 0.0f;
  bool limited = false;
  // Every cue eight times over, restarted every 50 ms for a second: far louder than 1 summed.
  for (int burst = 0; burst < 20; ++burst) {
    for (int n = 0; n < 8; ++n)
      for (Cue cue : AllCues()) mixer.Play(cue, 1.0f, n % 2 == 0 ? -1.0f : 1.0f);
    EXPECT_LE(mixer.ActiveVoices(), Mixer::kMaxVoices);
    for (Cue cue : AllCues()) EXPECT_LE(mixer.ActiveVoices(cue), Mixer::kVoicesPerCue);
    const std::vector<float> out = RenderFrames(mixer, kRate / 20, 256);
    loudest = std::max(loudest, Peak(out));
    limited = limited || mixer.LimiterGain() < 0.99f;
  }
  EXPECT_LE(loudest, Mixer::kCeiling);
  EXPECT_GT(loudest, 0.5f) << "still loud, only not clipped";
  EXPECT_TRUE(limited);

  // Ten coins at once are four dings, the newest ones.
  Mixer coins(kRate);
  for (int i = 0; i < 10; ++i) coins.Play(Cue::CoinToWallet, 2.0f);  // a gain above 1 counts as 1
  EXPECT_EQ(coins.ActiveVoices(Cue::CoinToWallet), Mixer::kVoicesPerCue);
  const auto left = Channel(RenderFrames(coins, 20), 0);  // the start, below the limiter
  for (size_t i = 0; i < left.size(); ++i)
    EXPECT_NEAR(left[i], 4.0f * coins.Samples(Cue::CoinToWallet)[i], 1e-4f);
}

class SoundKitTest : public testsupport::RuntimeTest {
 protected:
  std::vector<float> Pull(size_t frames) {
    std::vector<float> out(frames * 2);
    engine::AudioOutput::Get().Render(out);
    return out;
  }
};

TEST_F(SoundKitTest, TheOutputCarriesTheKitsCuesAndObeysItsSwitchAndVolume) {
  EXPECT_EQ(Peak(Pull(256)), 0.0f) << "silence before anything plays";
  kits::sound::SoundKit& kit = kits::sound::SoundKit::Get();
  const std::vector<float>& knock = kit.GetMixer().Samples(Cue::PurchaseKnock);

  kits::sound::SoundKit::Play(Cue::PurchaseKnock);
  EXPECT_NEAR(Channel(Pull(knock.size()), 0)[100], knock[100], 1e-5f);

  kit.SetVolume(50);  // a quarter of the level
  kits::sound::SoundKit::Play(Cue::PurchaseKnock);
  EXPECT_NEAR(Channel(Pull(knock.size()), 0)[100], 0.25f * knock[100], 1e-5f);

  kit.SetEnabled(false);
  kits::sound::SoundKit::Play(Cue::PurchaseKnock);
  EXPECT_EQ(Peak(Pull(knock.size())), 0.0f);
  EXPECT_EQ(kit.Count(Cue::PurchaseKnock), 3u) << "counted even when silent";

  kit.SetEnabled(true);
  kit.SetVolume(0);
  kits::sound::SoundKit::Play(Cue::PurchaseKnock);
  EXPECT_EQ(Peak(Pull(knock.size())), 0.0f);
}

// The first frame makes no cue; from the second on the kit makes one a frame until all are made.
TEST_F(SoundKitTest, TheCuesAreMadeOneAFrameAfterTheFirstFrame) {
  kits::sound::SoundKit& kit = kits::sound::SoundKit::Get();
  const size_t before = kit.GetMixer().Prepared();  // 0 unless an earlier test in this process made some
  runtime->Frame();
  EXPECT_EQ(kit.GetMixer().Prepared(), before) << "nothing made in the first frame";
  if (before < kits::sound::kCueCount) {
    runtime->Frame();
    EXPECT_EQ(kit.GetMixer().Prepared(), before + 1);
  }
  for (size_t i = 0; i < kits::sound::kCueCount; ++i) runtime->Frame();
  EXPECT_EQ(kit.GetMixer().Prepared(), kits::sound::kCueCount);
}

TEST_F(SoundKitTest, EveryButtonClickPlaysTheButtonSound) {
  kits::sound::SoundKit& kit = kits::sound::SoundKit::Get();
  engine::GameObject& object = Make("button");
  auto& button = object.AddComponent<engine::Button>();
  EXPECT_TRUE(button.Press());
  button.SetInteractable(false);
  EXPECT_FALSE(button.Press());
  EXPECT_EQ(kit.Count(Cue::ButtonPress), 1u) << "a greyed button makes no sound";
}
