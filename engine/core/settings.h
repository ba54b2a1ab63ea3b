#pragma once
// The player's settings: integers in the preference store under keys of their own, each with
// the range it may hold and its value when unset. Each is registered with the store's checks
// (Prefs::Register): a stored value of another type or outside its range is dropped on reading
// and the setting reads as unset. No game counter uses any of these keys.
//
//   if (settings::kSoundOn.Get(prefs) == 1) ...
//   settings::kVolume.Set(prefs, 75);   // clamped into 0..100

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace engine {

class Prefs;

struct IntSetting {
  const char* key;
  int32_t min;
  int32_t max;
  int32_t fallback;  // the value while unset (or unreadable)

  /// The stored value, or `fallback` when it is missing or outside [min, max].
  int32_t Get(const Prefs& prefs) const;
  /// Stores `value` clamped into [min, max].
  void Set(Prefs& prefs, int32_t value) const;
  bool Contains(int32_t value) const { return value >= min && value <= max; }
};

namespace settings {

// On/off settings hold 1 or 0.
inline constexpr IntSetting kSoundOn{"settingsSoundOn", 0, 1, 1};
inline constexpr IntSetting kVolume{"settingsVolume", 0, 100, 80};  // percent
inline constexpr IntSetting kVibrationOn{"settingsVibrationOn", 0, 1, 1};
/// 1: the UI fits itself to the window; 0: kUiScalePercent of that.
inline constexpr IntSetting kUiScaleAuto{"settingsUiScaleAuto", 0, 1, 1};
/// Smaller only: above 100 % the portrait layout would no longer fit the window.
inline constexpr IntSetting kUiScalePercent{"settingsUiScalePercent", 50, 100, 100};
inline constexpr IntSetting kFrameRateOverlay{"settingsFrameRateOverlay", 0, 1, 0};
/// The picture's cost: 0 automatic (for the renderer), 1 low, 2 high (engine::GraphicsQuality).
inline constexpr IntSetting kGraphics{"settingsGraphics", 0, 2, 0};
// The window as the player left it, in screen coordinates; a width of 0 means never saved.
inline constexpr IntSetting kWindowWidth{"settingsWindowWidth", 0, 16384, 0};
inline constexpr IntSetting kWindowHeight{"settingsWindowHeight", 0, 16384, 0};
inline constexpr IntSetting kWindowX{"settingsWindowX", -32768, 32767, 0};
inline constexpr IntSetting kWindowY{"settingsWindowY", -32768, 32767, 0};

/// Every setting above.
std::span<const IntSetting> All();
/// The setting stored under `key`, if it is one.
const IntSetting* Find(std::string_view key);

}  // namespace settings
}  // namespace engine
