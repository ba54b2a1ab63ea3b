/*
 * Feeds played cues into one mixer, which the audio output pulls samples from. The constructor
 * hands out three callbacks holding `this`: the output's source, the UI click subscription and an
 * end-of-frame handler. The destructor takes them back, as a later call would reach a destroyed
 * kit.
 */
#include "kits/sound/sound_kit.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "engine/core/audio_output.h"
#include "engine/ui/ui_system.h"

namespace kits::sound {

SoundKit::SoundKit(engine::Runtime& runtime)
    : _runtime(runtime), _output(runtime.GetService<engine::AudioOutput>()), _mixer(engine::AudioOutput::kSampleRate) {
  // Both services were made before this one, so they outlive it.
  _output.SetSource([this](std::span<float> interleaved) { _mixer.Render(interleaved); });
  runtime.GetService<engine::UiSystem>().OnAnyButtonClick.Subscribe(this, [this] { PlayCue(Cue::ButtonPress); });
  // Skips the first frame, then prepares one cue a frame until PrepareNext returns false. The 0
  // then tells the destructor that no handler is left to remove.
  _preparing = runtime.AddPhaseHandler(engine::Phase::EndOfFrame, [this, first = true]() mutable {
    if (std::exchange(first, false)) return;
    if (_mixer.PrepareNext()) return;
    _runtime.RemovePhaseHandler(_preparing);
    _preparing = 0;
  });
}

SoundKit::~SoundKit() {
  if (_preparing != 0) _runtime.RemovePhaseHandler(_preparing);
  _output.SetSource({});
  if (auto* ui = _runtime.FindService<engine::UiSystem>()) ui->OnAnyButtonClick.Unsubscribe(this);
}

SoundKit& SoundKit::Get() { return engine::Runtime::Current().GetService<SoundKit>(); }

void SoundKit::PlayCue(Cue cue, float gain) {
  // Count is the enum's end mark, not a cue to count or play.
  if (cue == Cue::Count) return;
  ++_counts[static_cast<size_t>(cue)];
  if (_enabled && _volume > 0) _mixer.Play(cue, gain);
}

void SoundKit::SetEnabled(bool enabled) {
  _enabled = enabled;
  if (!enabled) _mixer.StopAll();
}

void SoundKit::SetVolume(int percent) {
  _volume = std::clamp(percent, 0, 100);
  // 50 percent becomes 0.5, squared to a gain of 0.25.
  const float level = static_cast<float>(_volume) / 100.0f;
  _mixer.SetMasterGain(level * level);
}

size_t SoundKit::TotalCount() const { return std::accumulate(_counts.begin(), _counts.end(), size_t{0}); }

}  // namespace kits::sound
