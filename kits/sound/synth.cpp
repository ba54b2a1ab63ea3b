#include "kits/sound/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

// Index:
//   1. the building blocks: partials (decaying sines with a pitch glide), noise bursts through
//      one-pole filters, a plucked string, melodic tones
//   2. one recipe per cue

namespace kits::sound {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// --- 1. Building blocks -------------------------------------------------------------------

class Builder {
 public:
  Builder(int rate, float seconds, uint32_t seed)
      : _rate(static_cast<float>(rate)), _out(static_cast<size_t>(seconds * static_cast<float>(rate)), 0.0f),
        _seed(seed) {}

  /// A sine from `fromHz` gliding exponentially to `toHz`, decaying with time constant `tau`
  /// (seconds), starting at `start` seconds.
  void Partial(float fromHz, float toHz, float amp, float tau, float start = 0.0f) {
    float phase = 0.0f;
    for (size_t i = Index(start); i < _out.size(); ++i) {
      const float t = Time(i) - start;
      const float env = amp * std::exp(-t / tau);
      if (env < 1e-5f) break;
      const float hz = fromHz * std::pow(toHz / fromHz, std::min(t / (4.0f * tau), 1.0f));
      phase += kTwoPi * hz / _rate;
      _out[i] += env * std::sin(phase) * Attack(t);
    }
  }

  /// White noise through a two-pole low-pass and a one-pole high-pass filter (0: no filter), decaying
  /// with `tau`; with `swell` it rises over that many seconds first.
  void Noise(float amp, float tau, float lowHz, float highHz, float start = 0.0f, float swell = 0.0f) {
    const float lowA = lowHz > 0 ? 1.0f - std::exp(-kTwoPi * lowHz / _rate) : 1.0f;
    const float highA = highHz > 0 ? 1.0f - std::exp(-kTwoPi * highHz / _rate) : 0.0f;
    float low1 = 0.0f, low = 0.0f, slow = 0.0f;
    for (size_t i = Index(start); i < _out.size(); ++i) {
      const float t = Time(i) - start;
      float env = amp * std::exp(-std::max(t - swell, 0.0f) / tau);
      if (swell > 0 && t < swell) env = amp * (t / swell);
      if (t > swell && env < 1e-5f) break;
      low1 += lowA * (NextNoise() - low1);
      low += lowA * (low1 - low);
      slow += highA * (low - slow);
      _out[i] += env * (low - slow) * Attack(t);
    }
  }

  /// A plucked string (Karplus-Strong): a low-passed noise burst circulating in a delay line one
  /// period long, averaged a little on every pass.
  void Pluck(float hz, float amp, float damping, float start = 0.0f) {
    const size_t period = std::max<size_t>(2, static_cast<size_t>(_rate / hz));
    std::vector<float> line(period);
    // A softened burst: a plucked gut string, not a harpsichord's quill.
    float soft = 0.0f;
    for (float& s : line) s = soft += 0.3f * (NextNoise() - soft);
    size_t at = 0;
    for (size_t i = Index(start); i < _out.size(); ++i) {
      const size_t next = (at + 1) % period;
      const float s = line[at];
      line[at] = damping * 0.5f * (s + line[next]);
      at = next;
      _out[i] += amp * s;
    }
  }

  /// A held note: a triangle with a soft second harmonic (`bright` 0) or a soft square of odd
  /// harmonics (`bright` 1), 5 ms attack, decaying with `tau`, ending over 30 ms at `length`.
  void Note(float hz, float amp, float start, float length, float tau, float bright = 0.0f, float vibrato = 0.0f) {
    float phase = 0.0f;
    const size_t end = std::min(_out.size(), Index(start + length));
    for (size_t i = Index(start); i < end; ++i) {
      const float t = Time(i) - start;
      phase += kTwoPi * hz * (1.0f + vibrato * std::sin(kTwoPi * 5.5f * t)) / _rate;
      const float triangle = (2.0f / std::numbers::pi_v<float>)*std::asin(std::sin(phase)) + 0.25f * std::sin(2.0f * phase);
      const float square = std::sin(phase) + std::sin(3.0f * phase) / 3.0f + std::sin(5.0f * phase) / 5.0f;
      const float release = std::clamp((length - t) / 0.03f, 0.0f, 1.0f);
      const float attack = std::min(t / 0.005f, 1.0f);
      _out[i] += amp * attack * release * std::exp(-t / tau) * ((1.0f - bright) * triangle + bright * 0.8f * square);
    }
  }

  std::vector<float> Finish(float peak) {
    float loudest = 0.0f;
    for (float s : _out) loudest = std::max(loudest, std::abs(s));
    if (loudest > 0.0f)
      for (float& s : _out) s *= peak / loudest;
    // A 5 ms fade at the end, so a cut tail never clicks.
    const size_t fade = std::min(_out.size(), static_cast<size_t>(_rate * 0.005f));
    for (size_t i = 0; i < fade; ++i) _out[_out.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    return std::move(_out);
  }

 private:
  size_t Index(float seconds) const { return static_cast<size_t>(std::max(seconds, 0.0f) * _rate); }
  float Time(size_t i) const { return static_cast<float>(i) / _rate; }
  // A 1 ms rise, so no partial starts with a click of its own.
  static float Attack(float t) { return std::min(t / 0.001f, 1.0f); }
  float NextNoise() {
    _seed ^= _seed << 13;
    _seed ^= _seed >> 17;
    _seed ^= _seed << 5;
    return static_cast<float>(_seed) / 2147483648.0f - 1.0f;
  }

  float _rate;
  std::vector<float> _out;
  uint32_t _seed;
};

// --- 2. Recipes ---------------------------------------------------------------------------

std::vector<float> Make(Cue cue, int rate) {
  const uint32_t seed = 0x9e3779b9u ^ (static_cast<uint32_t>(cue) * 0x85ebca6bu) ^ 1u;
  const float peak = PeakOf(cue);
  switch (cue) {
    case Cue::ImpactIron: {  // metal on metal: inharmonic ringing partials over a bright click
      Builder b(rate, 0.35f, seed);
      b.Partial(1520, 1500, 1.0f, 0.09f);
      b.Partial(2410, 2390, 0.6f, 0.07f);
      b.Partial(3870, 3850, 0.4f, 0.05f);
      b.Partial(5230, 5200, 0.25f, 0.03f);
      b.Noise(0.8f, 0.006f, 0, 2000);
      return b.Finish(peak);
    }
    case Cue::ImpactStone: {  // a dull crack: low-passed noise, a falling thump, a short crack
      Builder b(rate, 0.25f, seed);
      b.Noise(1.0f, 0.03f, 2500, 0);
      b.Partial(160, 90, 0.7f, 0.05f);
      b.Noise(0.4f, 0.008f, 0, 3000);
      return b.Finish(peak);
    }
    case Cue::ImpactWood: {  // a hollow chop: two woody partials and a soft noise knock
      Builder b(rate, 0.25f, seed);
      b.Partial(310, 260, 1.0f, 0.06f);
      b.Partial(720, 700, 0.5f, 0.035f);
      b.Noise(0.5f, 0.015f, 1800, 0);
      return b.Finish(peak);
    }
    case Cue::PieceToBackpack: {  // a soft pop rising in pitch
      Builder b(rate, 0.12f, seed);
      b.Partial(520, 980, 1.0f, 0.035f);
      b.Noise(0.15f, 0.005f, 4000, 0);
      return b.Finish(peak);
    }
    case Cue::PurchaseKnock: {  // a low wooden knock
      Builder b(rate, 0.18f, seed);
      b.Partial(190, 150, 1.0f, 0.04f);
      b.Partial(560, 540, 0.4f, 0.02f);
      b.Noise(0.5f, 0.01f, 1200, 0);
      return b.Finish(peak);
    }
    case Cue::SwordHit: {  // a clang: high ringing partials over a hiss of impact
      Builder b(rate, 0.5f, seed);
      b.Partial(1870, 1850, 1.0f, 0.15f);
      b.Partial(2960, 2940, 0.7f, 0.12f);
      b.Partial(4410, 4390, 0.5f, 0.08f);
      b.Partial(6230, 6200, 0.3f, 0.05f);
      b.Noise(1.0f, 0.01f, 0, 2500);
      return b.Finish(peak);
    }
    case Cue::SpearHit: {  // a stab: a falling thud and a short mid-band scrape
      Builder b(rate, 0.25f, seed);
      b.Partial(140, 80, 1.0f, 0.05f);
      b.Noise(0.6f, 0.03f, 3000, 600);
      return b.Finish(peak);
    }
    case Cue::ArrowRelease: {  // the bowstring's twang and the arrow's whoosh
      Builder b(rate, 0.3f, seed);
      b.Pluck(196, 1.0f, 0.985f);
      b.Noise(0.3f, 0.05f, 5000, 800, 0.0f, 0.08f);
      return b.Finish(peak);
    }
    case Cue::ArrowLand: {  // a short thunk
      Builder b(rate, 0.12f, seed);
      b.Partial(420, 240, 1.0f, 0.02f);
      b.Noise(0.6f, 0.006f, 2000, 0);
      return b.Finish(peak);
    }
    case Cue::TowerHit: {  // a heavy blow on masonry: a deep thump, dust and a crack
      Builder b(rate, 0.45f, seed);
      b.Partial(95, 60, 1.0f, 0.09f);
      b.Noise(0.8f, 0.05f, 900, 0);
      b.Noise(0.3f, 0.01f, 0, 2500);
      return b.Finish(peak);
    }
    case Cue::TowerFall: {  // a collapse: a long low rumble, a falling boom and debris clicks
      Builder b(rate, 1.6f, seed);
      b.Noise(1.0f, 0.5f, 180, 0);
      b.Partial(110, 35, 0.8f, 0.6f);
      for (float at : {0.1f, 0.25f, 0.4f, 0.7f}) b.Noise(0.4f, 0.02f, 0, 1500, at);
      return b.Finish(peak);
    }
    case Cue::CoinToWallet: {  // a bright two-note ding
      Builder b(rate, 0.35f, seed);
      b.Partial(2093, 2093, 1.0f, 0.12f);
      b.Partial(3136, 3136, 0.6f, 0.1f, 0.04f);
      b.Partial(4186, 4186, 0.3f, 0.05f);
      return b.Finish(peak);
    }
    case Cue::WinSting: {  // a rising major arpeggio, C E G, ending on a held C major chord
      Builder b(rate, 1.1f, seed);
      b.Note(523.25f, 1.0f, 0.00f, 0.14f, 0.5f);
      b.Note(659.25f, 1.0f, 0.12f, 0.14f, 0.5f);
      b.Note(783.99f, 1.0f, 0.24f, 0.14f, 0.5f);
      for (float hz : {1046.5f, 783.99f, 659.25f}) b.Note(hz, 0.6f, 0.36f, 0.7f, 0.35f);
      return b.Finish(peak);
    }
    case Cue::LoseSting: {  // a falling minor line, G E-flat C, ending on a low wavering B
      Builder b(rate, 1.3f, seed);
      b.Note(392.0f, 1.0f, 0.00f, 0.24f, 0.6f, 0.7f);
      b.Note(311.13f, 1.0f, 0.22f, 0.24f, 0.6f, 0.7f);
      b.Note(261.63f, 1.0f, 0.44f, 0.24f, 0.6f, 0.7f);
      b.Note(246.94f, 1.0f, 0.66f, 0.62f, 0.4f, 0.7f, 0.01f);
      return b.Finish(peak);
    }
    case Cue::ButtonPress: {  // a short click
      Builder b(rate, 0.05f, seed);
      b.Partial(1250, 1250, 1.0f, 0.012f);
      b.Noise(0.4f, 0.003f, 0, 3000);
      return b.Finish(peak);
    }
    case Cue::Count: break;
  }
  return {};
}

}  // namespace

float PeakOf(Cue cue) {
  switch (cue) {
    case Cue::PieceToBackpack:
    case Cue::CoinToWallet:
    case Cue::ButtonPress: return 0.3f;
    case Cue::SwordHit:
    case Cue::ArrowRelease:
    case Cue::ArrowLand:
    case Cue::ImpactIron: return 0.4f;
    case Cue::TowerHit: return 0.55f;
    case Cue::TowerFall: return 0.6f;
    default: return 0.5f;
  }
}

std::vector<float> Synthesize(Cue cue, int sampleRate) { return Make(cue, sampleRate); }

const char* NameOf(Cue cue) {
  switch (cue) {
    case Cue::ImpactIron: return "ImpactIron";
    case Cue::ImpactStone: return "ImpactStone";
    case Cue::ImpactWood: return "ImpactWood";
    case Cue::PieceToBackpack: return "PieceToBackpack";
    case Cue::PurchaseKnock: return "PurchaseKnock";
    case Cue::SwordHit: return "SwordHit";
    case Cue::SpearHit: return "SpearHit";
    case Cue::ArrowRelease: return "ArrowRelease";
    case Cue::ArrowLand: return "ArrowLand";
    case Cue::TowerHit: return "TowerHit";
    case Cue::TowerFall: return "TowerFall";
    case Cue::CoinToWallet: return "CoinToWallet";
    case Cue::WinSting: return "WinSting";
    case Cue::LoseSting: return "LoseSting";
    case Cue::ButtonPress: return "ButtonPress";
    case Cue::Count: break;
  }
  return "?";
}

}  // namespace kits::sound
