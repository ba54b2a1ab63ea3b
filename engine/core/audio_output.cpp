/*
 * Clears the span to silence before the source runs, so samples it leaves unwritten are not stale.
 */
#include "engine/core/audio_output.h"

#include <algorithm>

namespace engine {

AudioOutput& AudioOutput::Get() { return Runtime::Current().GetService<AudioOutput>(); }

void AudioOutput::Render(std::span<float> interleaved) {
  std::fill(interleaved.begin(), interleaved.end(), 0.0f);
  if (_source) _source(interleaved);
}

}  // namespace engine
