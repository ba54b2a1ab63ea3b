/*
 * The preference store holds the state and this component caches none of it. A row's handler
 * writes its setting, then ApplyStored pushes the stored values to sound, haptics, UI and display,
 * then Refresh rereads them for the labels. That order matters, since both later steps see only
 * what has been stored. ApplyStored is static, so the settings can take effect before the panel is
 * ever shown; the consent row alone bypasses the store.
 */
#include "framework/ui/settings_menu.h"

#include "engine/core/prefs.h"
#include "engine/core/settings.h"
#include "engine/ui/ui_system.h"
#include "engine/view/display_options.h"
#include "kits/haptics/haptics.h"
#include "kits/sound/sound_kit.h"

namespace Tamsel::UI::Scripts {

namespace {
namespace settings = engine::settings;
constexpr int kScaleStep = 10;

engine::Prefs& Store() { return engine::Prefs::Current(); }
bool On(const engine::IntSetting& setting) { return setting.Get(Store()) == 1; }
// A stored value other than 1 counts as off, so flipping it gives 1.
void Flip(const engine::IntSetting& setting) { setting.Set(Store(), On(setting) ? 0 : 1); }
const char* OnOff(bool on) { return on ? "ON" : "OFF"; }
const char* GraphicsName(int stored) {
  switch (static_cast<engine::GraphicsQuality>(stored)) {
    case engine::GraphicsQuality::Low: return "LOW";
    case engine::GraphicsQuality::High: return "HIGH";
    // Every value but Low and High reads as automatic.
    default: return "AUTO";
  }
}
}  // namespace

// Sets everything even after a single change, so a handler need not know which system its setting
// feeds.
void SettingsMenu::ApplyStored() {
  const engine::Prefs& prefs = Store();
  auto& sound = kits::sound::SoundKit::Get();
  sound.SetEnabled(settings::kSoundOn.Get(prefs) == 1);
  sound.SetVolume(settings::kVolume.Get(prefs));
  kits::haptics::Haptics::Get().SetEnabled(settings::kVibrationOn.Get(prefs) == 1);
  const bool autoScale = settings::kUiScaleAuto.Get(prefs) == 1;
  // Automatic means a user scale of 1, whatever percentage is stored; otherwise 80 becomes 0.8.
  engine::UiSystem::Get().SetUserScale(autoScale ? 1.0f : static_cast<float>(settings::kUiScalePercent.Get(prefs)) / 100.0f);
  engine::DisplayOptions& display = engine::DisplayOptions::Get();
  display.SetFrameRateOverlay(settings::kFrameRateOverlay.Get(prefs) == 1);
  display.SetGraphics(static_cast<engine::GraphicsQuality>(settings::kGraphics.Get(prefs)));
}

void SettingsMenu::SetLabels(const Labels& labels) {
  _sound = labels.sound;
  _volume = labels.volume;
  _vibration = labels.vibration;
  _uiScale = labels.uiScale;
  _frameRate = labels.frameRate;
  _graphics = labels.graphics;
  _consent = labels.consent;
}

void SettingsMenu::OnEnable() { Refresh(); }

void SettingsMenu::ToggleSound() {
  Flip(settings::kSoundOn);
  ApplyStored();
  Refresh();
}

void SettingsMenu::ChangeVolume(int delta) {
  // The sum is passed on unclamped; the limits belong to the setting.
  settings::kVolume.Set(Store(), settings::kVolume.Get(Store()) + delta);
  ApplyStored();
  Refresh();
}

void SettingsMenu::ToggleVibration() {
  Flip(settings::kVibrationOn);
  ApplyStored();
  Refresh();
}

// Automatic sits one step above the maximum. With a maximum of 100, down from automatic gives 90,
// up gives 100, and up again gives 110, which is past the maximum and selects automatic. Only the
// sign of `delta` counts, and zero steps up.
void SettingsMenu::ChangeUiScale(int delta) {
  const auto& percent = settings::kUiScalePercent;
  // From automatic the count starts at the maximum, not at the stored percentage, which may be an
  // older choice such as 60.
  const int now = On(settings::kUiScaleAuto) ? percent.max : percent.Get(Store());
  const int next = now + (delta < 0 ? -kScaleStep : kScaleStep);
  if (next > percent.max) {
    settings::kUiScaleAuto.Set(Store(), 1);
  } else {
    // Automatic must be cleared too, or ApplyStored would ignore the new percentage.
    settings::kUiScaleAuto.Set(Store(), 0);
    percent.Set(Store(), next);
  }
  ApplyStored();
  Refresh();
}

void SettingsMenu::ToggleFrameRate() {
  Flip(settings::kFrameRateOverlay);
  ApplyStored();
  Refresh();
}

void SettingsMenu::CycleGraphics() {
  const auto& graphics = settings::kGraphics;
  const int now = graphics.Get(Store());
  // Comparing with >= also brings a value beyond the maximum back to the start of the cycle.
  graphics.Set(Store(), now >= graphics.max ? graphics.min : now + 1);
  ApplyStored();
  Refresh();
}

void SettingsMenu::RequestConsent() {
  // Calling an empty std::function would throw, so without a request the press does nothing.
  if (_consentRequest) _consentRequest();
}

void SettingsMenu::SetLabel(const engine::Handle<engine::Text>& label, const std::string& text) {
  if (engine::Text* t = label.Get()) t->SetText(text);
}

void SettingsMenu::Refresh() {
  const engine::Prefs& prefs = Store();
  SetLabel(_sound, OnOff(settings::kSoundOn.Get(prefs) == 1));
  SetLabel(_volume, std::to_string(settings::kVolume.Get(prefs)));
  SetLabel(_vibration, OnOff(settings::kVibrationOn.Get(prefs) == 1));
  SetLabel(_uiScale, settings::kUiScaleAuto.Get(prefs) == 1
                         ? std::string("AUTO")
                         : std::to_string(settings::kUiScalePercent.Get(prefs)).append(" %"));
  SetLabel(_frameRate, OnOff(settings::kFrameRateOverlay.Get(prefs) == 1));
  SetLabel(_graphics, GraphicsName(settings::kGraphics.Get(prefs)));
  // Depends only on whether a request is set; one set while the panel is open shows at the next
  // refresh.
  SetLabel(_consent, _consentRequest ? "ASK AGAIN" : kConsentUnavailable);
}

}  // namespace Tamsel::UI::Scripts
