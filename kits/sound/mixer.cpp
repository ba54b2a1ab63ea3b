#include "kits/sound/mixer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "kits/sound/synth.h"

namespace kits::sound {

// Every cue of one rate, each made when first needed. Making them all takes some tens of
// milliseconds, a long cue alone up to about fifteen: a start that made them first waited that
// long before its first frame.
class Mixer::Bank {
 public:
  explicit Bank(int rate) : _rate(rate) {}

  const std::vector<float>& Samples(Cue cue) const {
    const auto i = static_cast<size_t>(cue);
    if (!_ready[i]) {
      _samples[i] = Synthesize(cue, _rate);
      _ready[i] = true;
    }
    return _samples[i];
  }

  bool PrepareNext() {
    while (_next < kCueCount && _ready[_next]) ++_next;  // made on demand already
    if (_next >= kCueCount) return false;
    static_cast<void>(Samples(static_cast<Cue>(_next++)));
    return true;
  }

  size_t Prepared() const { return static_cast<size_t>(std::count(_ready.begin(), _ready.end(), true)); }

 private:
  int _rate;
  // Made on the main thread only (the device is fed from there too).
  mutable std::array<std::vector<float>, kCueCount> _samples;
  mutable std::array<bool, kCueCount> _ready{};
  size_t _next = 0;  // PrepareNext's place
};

Mixer::Bank& Mixer::BankFor(int sampleRate) {
  // Made once per rate and process: every runtime (and every test) shares the same samples.
  static std::mutex guard;
  static std::map<int, std::unique_ptr<Bank>> banks;
  const std::lock_guard lock(guard);
  auto& bank = banks[sampleRate];
  if (!bank) bank = std::make_unique<Bank>(sampleRate);
  return *bank;
}

bool Mixer::PrepareNext() { return _samples->PrepareNext(); }

size_t Mixer::Prepared() const { return _samples->Prepared(); }

const std::vector<float>& Mixer::Samples(Cue cue) const { return _samples->Samples(cue); }

Mixer::Mixer(int sampleRate)
    : _rate(std::max(sampleRate, 8000)), _samples(&BankFor(_rate)),
      _release(1.0f - std::exp(-1.0f / (0.05f * static_cast<float>(_rate)))) {}

void Mixer::SetMasterGain(float gain) { _master = std::clamp(gain, 0.0f, 1.0f); }

size_t Mixer::ActiveVoices(Cue cue) const {
  return static_cast<size_t>(std::count_if(_voices.begin(), _voices.end(), [cue](const Voice& v) { return v.cue == cue; }));
}

void Mixer::Play(Cue cue, float gain, float pan) {
  if (cue == Cue::Count || Samples(cue).empty()) return;
  if (!(gain > 0.0f)) return;
  gain = std::min(gain, 1.0f);
  pan = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
  auto oldest = [this](bool sameCue, Cue c) {
    auto best = _voices.end();
    for (auto it = _voices.begin(); it != _voices.end(); ++it)
      if ((!sameCue || it->cue == c) && (best == _voices.end() || it->order < best->order)) best = it;
    return best;
  };
  if (ActiveVoices(cue) >= kVoicesPerCue) _voices.erase(oldest(true, cue));
  if (_voices.size() >= kMaxVoices) _voices.erase(oldest(false, cue));
  // Equal-power pan.
  const float angle = (pan + 1.0f) * 0.25f * 3.14159265f;
  _voices.push_back({cue, 0, gain * std::cos(angle) * 1.41421356f, gain * std::sin(angle) * 1.41421356f, ++_started});
}

void Mixer::Render(std::span<float> interleaved) {
  std::fill(interleaved.begin(), interleaved.end(), 0.0f);
  const size_t frames = interleaved.size() / 2;
  for (Voice& v : _voices) {
    const std::vector<float>& samples = Samples(v.cue);
    const size_t n = std::min(frames, samples.size() - v.position);
    for (size_t i = 0; i < n; ++i) {
      const float s = samples[v.position + i];
      interleaved[2 * i] += s * v.left;
      interleaved[2 * i + 1] += s * v.right;
    }
    v.position += n;
  }
  std::erase_if(_voices, [this](const Voice& v) { return v.position >= Samples(v.cue).size(); });

  for (size_t i = 0; i < frames; ++i) {
    float& l = interleaved[2 * i];
    float& r = interleaved[2 * i + 1];
    l *= _master;
    r *= _master;
    const float peak = std::max(std::abs(l), std::abs(r));
    if (peak * _limit > kCeiling) _limit = kCeiling / peak;
    // The clamp only catches the rounding of the division above.
    l = std::clamp(l * _limit, -kCeiling, kCeiling);
    r = std::clamp(r * _limit, -kCeiling, kCeiling);
    _limit += (1.0f - _limit) * _release;
  }
}

}  // namespace kits::sound
