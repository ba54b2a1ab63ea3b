#pragma once
// The recipes of the sound effects: each cue is a few decaying sine partials, filtered noise
// bursts, a plucked string or short melodic tones, added up and scaled to the cue's peak.
// The same cue always gives the same samples (the noise has a fixed seed per cue, apart from
// the game's random numbers).

#include <vector>

#include "kits/sound/sound_cue.h"

namespace kits::sound {

/// Mono samples of `cue` at `sampleRate`, peak at most PeakOf(cue).
std::vector<float> Synthesize(Cue cue, int sampleRate);
/// The loudest sample of a cue, below 1 so that a few voices at once leave the limiter little
/// to do.
float PeakOf(Cue cue);

}  // namespace kits::sound
