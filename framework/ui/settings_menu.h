#pragma once
// The settings panel of the pause overlay, and the one place that puts the stored settings
// (engine/core/settings.h) into effect: the sound kit's switch and volume, the haptics kit's
// vibration switch, the UI's size, the frame-rate counter and the graphics quality (which the
// window follows). Every change is stored at once and applied at once; nothing else in the store
// is touched.
//
// The ad consent row runs the action the scene gives it (SetConsentRequest): the ad layer's
// "ask again", which also lets the player withdraw the consent.

#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

namespace Tamsel::UI::Scripts {

class SettingsMenu final : public engine::Component {
 public:
  /// Shown on the consent row while there is no consent request to make.
  static constexpr const char* kConsentUnavailable = "NOT AVAILABLE";
  /// Scene data: asks the player for the ad consent again (which lets them withdraw it).
  /// Empty where the game has no consent window.
  void SetConsentRequest(std::function<void()> request) { _consentRequest = std::move(request); }

  /// Puts the stored settings into effect in the current runtime.
  static void ApplyStored();

  /// Scene data: the value label of each row.
  struct Labels {
    engine::Text* sound = nullptr;
    engine::Text* volume = nullptr;
    engine::Text* vibration = nullptr;
    engine::Text* uiScale = nullptr;
    engine::Text* frameRate = nullptr;
    engine::Text* graphics = nullptr;
    engine::Text* consent = nullptr;
  };
  void SetLabels(const Labels& labels);

  void ToggleSound();
  /// By `delta` percent, within 0..100.
  void ChangeVolume(int delta);
  void ToggleVibration();
  /// Down from automatic to 90 %, 80 %... (at least 50 %); up again, and past 100 % back to
  /// automatic.
  void ChangeUiScale(int delta);
  void ToggleFrameRate();
  /// Automatic, low, high, and round to automatic again.
  void CycleGraphics();
  void RequestConsent();

 protected:
  /// Each time the panel is shown: the labels.
  void OnEnable() override;

 private:
  void Refresh();
  static void SetLabel(const engine::Handle<engine::Text>& label, const std::string& text);

  engine::Handle<engine::Text> _sound, _volume, _vibration, _uiScale, _frameRate, _graphics, _consent;
  std::function<void()> _consentRequest;
};

}  // namespace Tamsel::UI::Scripts
