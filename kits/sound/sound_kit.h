#pragma once
// The game's sound: plays cues into a mixer that feeds the engine's audio output. One per
// Runtime. Where no device pulls the output (headless runs, tests), nothing is heard; the
// mixer still runs when a test renders the output itself.
//
//   kits::sound::SoundKit::Play(kits::sound::Cue::CoinToWallet);
//
// Every cue played is counted (tests read the counts), even with the sound off; only the
// mixer's voices depend on the settings. Every button click of the UI plays ButtonPress.
// The cues are made one a frame from the second frame on (a cue played sooner is made then),
// so the first frame does not wait for them and no frame of play waits for more than one.

#include <array>
#include <cstddef>

#include "engine/core/runtime.h"
#include "kits/sound/mixer.h"
#include "kits/sound/sound_cue.h"

namespace engine {
class AudioOutput;
}

namespace kits::sound {

class SoundKit : public engine::Service {
 public:
  explicit SoundKit(engine::Runtime& runtime);
  ~SoundKit() override;
  static SoundKit& Get();

  static void Play(Cue cue, float gain = 1.0f) { Get().PlayCue(cue, gain); }
  void PlayCue(Cue cue, float gain = 1.0f);

  /// Off: nothing new starts and what plays stops.
  void SetEnabled(bool enabled);
  bool Enabled() const { return _enabled; }
  /// Percent, 0 to 100; the level follows its square, closer to how loudness is heard.
  void SetVolume(int percent);
  int Volume() const { return _volume; }

  size_t Count(Cue cue) const { return _counts[static_cast<size_t>(cue)]; }
  size_t TotalCount() const;
  void ClearRecord() { _counts.fill(0); }

  Mixer& GetMixer() { return _mixer; }

 private:
  engine::Runtime& _runtime;
  engine::AudioOutput& _output;
  Mixer _mixer;
  int _preparing = 0;  // the phase handler making the cues, until all are made
  std::array<size_t, kCueCount> _counts{};
  bool _enabled = true;
  int _volume = 100;
};

}  // namespace kits::sound
