/*
 * Reads and writes settings as integers held to a range, and registers each range with the
 * preference store during static initialization.
 */
#include "engine/core/settings.h"

#include <algorithm>
#include <array>

#include "engine/core/prefs.h"

namespace engine {

int32_t IntSetting::Get(const Prefs& prefs) const {
  if (!prefs.HasKey(key)) return fallback;
  const int32_t value = prefs.GetInt(key, fallback);
  // Out of range means the fallback, not the nearest bound: a volume of 150 would read as 80,
  // whereas Set clamps it to 100.
  return Contains(value) ? value : fallback;
}

void IntSetting::Set(Prefs& prefs, int32_t value) const { prefs.SetInt(key, std::clamp(value, min, max)); }

namespace settings {

namespace {
constexpr std::array kAll{kSoundOn,        kVolume,      kVibrationOn,  kUiScaleAuto, kUiScalePercent, kFrameRateOverlay,
                          kGraphics,       kWindowWidth, kWindowHeight, kWindowX,     kWindowY};

// The store's reader checks every setting against its range from the start.
[[maybe_unused]] const bool kRulesRegistered = [] {
  for (const IntSetting& s : kAll) Prefs::Register(s.key, PrefsRule::Int(s.min, s.max));
  return true;
}();
}  // namespace

std::span<const IntSetting> All() { return kAll; }

const IntSetting* Find(std::string_view key) {
  // Compares the text of the keys, not their addresses.
  for (const IntSetting& s : kAll)
    if (key == s.key) return &s;
  return nullptr;
}

}  // namespace settings
}  // namespace engine
