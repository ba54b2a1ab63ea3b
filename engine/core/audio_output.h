#pragma once
// The engine-level sound output: the window's audio device pulls samples from here, and the
// sound kit fills them. One per Runtime. Headless runs have no device, so nothing pulls and
// nothing is heard; tests pull themselves with Render.
//
// Samples are 32-bit floats in [-1, 1], two channels interleaved (left, right), at kSampleRate.

#include <cstddef>
#include <functional>
#include <span>

#include "engine/core/runtime.h"

namespace engine {

class AudioOutput : public Service {
 public:
  static constexpr int kSampleRate = 48000;
  static constexpr int kChannels = 2;
  /// Fills the whole span (frames × kChannels samples).
  using Source = std::function<void(std::span<float> interleaved)>;

  explicit AudioOutput(Runtime&) {}
  static AudioOutput& Get();

  /// The one source mixed into the output; an empty one leaves silence.
  void SetSource(Source source) { _source = std::move(source); }
  bool HasSource() const { return static_cast<bool>(_source); }
  /// Writes the next samples into `interleaved`: the source's, or silence.
  void Render(std::span<float> interleaved);

 private:
  Source _source;
};

}  // namespace engine
