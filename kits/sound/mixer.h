#pragma once
// Mixes the playing cues into stereo samples. Each cue is synthesised once per sample rate and
// shared; a voice is one playing copy of a cue with its gain and pan. A cue is made when it is
// first asked for, or before that by PrepareNext, which its owner calls once a frame so that
// neither a start nor a frame of play waits for all of them.
//
// Limits: at most kVoicesPerCue voices of one cue (a new one takes the place of the oldest,
// so a burst of coins stays a handful of dings), at most kMaxVoices in all, each voice's gain at
// most 1. The sum goes through a limiter whose gain drops at once when a sample would pass
// kCeiling and recovers over about 50 ms, so the output never clips.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "kits/sound/sound_cue.h"

namespace kits::sound {

class Mixer {
 public:
  static constexpr size_t kVoicesPerCue = 4;
  static constexpr size_t kMaxVoices = 24;
  static constexpr float kCeiling = 0.95f;

  explicit Mixer(int sampleRate);

  /// Starts a voice of `cue`: `gain` clamped to [0, 1], `pan` from -1 (left) to 1 (right).
  void Play(Cue cue, float gain = 1.0f, float pan = 0.0f);
  /// The overall level, [0, 1].
  void SetMasterGain(float gain);
  float MasterGain() const { return _master; }
  void StopAll() { _voices.clear(); }

  /// Adds the next frames of every voice into `interleaved` (left, right), which it overwrites.
  void Render(std::span<float> interleaved);

  size_t ActiveVoices() const { return _voices.size(); }
  size_t ActiveVoices(Cue cue) const;
  int SampleRate() const { return _rate; }
  /// The cue's mono samples at this mixer's rate, made now if they were not yet.
  const std::vector<float>& Samples(Cue cue) const;
  /// Makes the next cue not made yet at this rate; false when every cue was made already.
  bool PrepareNext();
  /// How many cues of this rate are made.
  size_t Prepared() const;
  /// The limiter's gain now (1: not limiting).
  float LimiterGain() const { return _limit; }

 private:
  struct Voice {
    Cue cue;
    size_t position;
    float left, right;
    uint64_t order;
  };
  class Bank;
  static Bank& BankFor(int sampleRate);

  int _rate;
  Bank* _samples;
  std::vector<Voice> _voices;
  uint64_t _started = 0;
  float _master = 1.0f;
  float _limit = 1.0f;
  float _release;
};

}  // namespace kits::sound
