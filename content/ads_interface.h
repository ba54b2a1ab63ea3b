#pragma once
// What a player sees of the ads: the consent window over the start screen, and the stand-in
// network's full-screen house ad. Both sit on one overlay canvas above the rest of the
// interface, so a tap on them never reaches the game behind; both are scene UI, so the headless
// run has them too and the bot taps them like a player.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine
namespace Tamsel::UI::Scripts {
class TapToStart;
}

namespace content {

/// Shows its window while the ad manager is to ask for consent: over the start screen, or at
/// once when a menu asked again. "Accept" calls ConsentAccept; "Not now" puts the question off
/// for this run (no ads this run).
class ConsentWindow final : public engine::Component {
 public:
  void SetParts(engine::GameObject* window, engine::Button* accept, engine::Button* notNow,
                Tamsel::UI::Scripts::TapToStart* startScreen);

  engine::GameObject* Window() const { return _window.Get(); }
  engine::Button* AcceptButton() const { return _accept.Get(); }
  engine::Button* NotNowButton() const { return _notNow.Get(); }
  bool IsShown() const;

 protected:
  /// Before the first frame too, so the window never lags a frame behind the question.
  void Start() override;
  void Update() override;

 private:
  void Refresh();

  engine::Handle<engine::GameObject> _window;
  engine::Handle<engine::Button> _accept;
  engine::Handle<engine::Button> _notNow;
  engine::Handle<Tamsel::UI::Scripts::TapToStart> _startScreen;
};

/// The stand-in network's view of the ad on screen (AdSdk::Showing): a house ad of the game's
/// own, the seconds left of the watch time (unscaled) and a close button. The close button
/// closes the ad (early: no reward), a tap on the ad's button is a click.
class StandInAdView final : public engine::Component {
 public:
  void SetParts(engine::GameObject* ad, engine::Text* countdown, engine::Button* close, engine::Button* install,
                engine::Text* installCaption);

  engine::GameObject* Ad() const { return _ad.Get(); }
  engine::Button* CloseButton() const { return _close.Get(); }
  engine::Button* InstallButton() const { return _install.Get(); }
  bool IsShown() const;

 protected:
  void Start() override;
  /// After the SDK's notices of the frame (input): the ad appears in the frame its show began
  /// and goes in the frame it was hidden.
  void Update() override;

 private:
  void Refresh();

  engine::Handle<engine::GameObject> _ad;
  engine::Handle<engine::Text> _countdown;
  engine::Handle<engine::Button> _close;
  engine::Handle<engine::Button> _install;
  engine::Handle<engine::Text> _installCaption;
};

/// The overlay canvas with the consent window and the stand-in ad. Build it after the ad
/// manager and the start screen.
void AddAdsInterface(engine::Scene& scene);

}  // namespace content
