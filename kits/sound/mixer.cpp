#include "kits/sound/mixer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "kits/sound/synth.h"

namespace kits::sound {

// Every cue of one rate. Making them all takes some tens of milliseconds, a long cue alone up
// to about fifteen: a start that made them first waited that long for its first frame, and one
// made only when first played would stall a frame of play. So a thread makes them all from the
// first mixer on, and a cue asked for sooner is made by the asker, or waited for while that
// thread finishes it.
class Mixer::Bank {
 public:
  explicit Bank(int rate) : _rate(rate) {
    _maker = std::thread([this] {
      for (size_t i = 0; i < kCueCount; ++i) static_cast<void>(Samples(static_cast<Cue>(i)));
    });
  }
  ~Bank() { _maker.join(); }
  Bank(const Bank&) = delete;
  Bank& operator=(const Bank&) = delete;

  const std::vector<float>& Samples(Cue cue) const {
    const auto i = static_cast<size_t>(cue);
    std::call_once(_made[i], [this, cue, i] { _samples[i] = Synthesize(cue, _rate); });
    return _samples[i];
  }

 private:
  int _rate;
  mutable std::array<std::once_flag, kCueCount> _made;
  mutable std::array<std::vector<float>, kCueCount> _samples;
  std::thread _maker;  // last: it starts once the rest is there
};

const Mixer::Bank& Mixer::BankFor(int sampleRate) {
  // Made once per rate and process: every runtime (and every test) shares the same samples.
  static std::mutex guard;
  static std::map<int, std::unique_ptr<Bank>> banks;
  const std::lock_guard lock(guard);
  auto& bank = banks[sampleRate];
  if (!bank) bank = std::make_unique<Bank>(sampleRate);
  return *bank;
}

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
