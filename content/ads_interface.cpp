/*
 * Builds the overlay interface of the ads and keeps its two panels in step with the ad state.
 * State flows one way: the component on each holder polls the ad manager or the SDK in Refresh, at
 * Start and at every Update, and switches the panel below it on or off. Clicks flow the other way:
 * the handlers only call the manager or the SDK, and the panel follows at a later Refresh.
 * Building ends each panel with SetParts, because Refresh does nothing until it has its panel.
 */
#include "content/ads_interface.h"

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/ads/ad_manager.h"
#include "framework/ui/tap_to_start.h"
#include "kits/ads/ad_sdk.h"

// Index:
//   1. the consent window's and the ad view's behaviour
//   2. building blocks
//   3. the consent window's look
//   4. the house ad's look
//   5. the overlay canvas

namespace content {

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec4;
using Tamsel::Scripts::Ads::AdManager;

// The sizes and offsets below are laid out for this portrait resolution: on a window of exactly
// this shape the 900 wide consent card leaves 90 units free on each side.
constexpr Vec2 kReference{1080.0f, 1920.0f};
// Above every other canvas of the game (they keep the default order 0).
constexpr int kSortingOrder = 100;

const Vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const Vec4 kGold{1.0f, 0.82f, 0.2f, 1.0f};
const Vec4 kInk{0.08f, 0.1f, 0.16f, 1.0f};
// Alpha 0.78 lets the start screen show faintly through the panel around the consent card.
const Vec4 kDim{0.02f, 0.05f, 0.1f, 0.78f};
const Vec4 kCard{0.11f, 0.14f, 0.2f, 0.97f};
const Vec4 kSoftText{0.82f, 0.86f, 0.92f, 1.0f};
const Vec4 kGreen{0.3f, 0.72f, 0.3f, 1.0f};
// For a button that shows only its caption: the picture is invisible but is still the raycast
// target.
const Vec4 kClear{0.0f, 0.0f, 0.0f, 0.0f};
const Vec4 kAdSky{0.1f, 0.2f, 0.4f, 1.0f};

}  // namespace

// --- 1. Behaviour ---------------------------------------------------------------------------

void ConsentWindow::SetParts(GameObject* window, engine::Button* accept, engine::Button* notNow,
                             Tamsel::UI::Scripts::TapToStart* startScreen) {
  // Parts are kept as handles and looked up at each use, so a part that is gone shows up as null.
  // A null start screen is accepted: the window can then open only when consent was asked again.
  _window = window;
  _accept = accept;
  _notNow = notNow;
  _startScreen = startScreen;
}

// Asks for the state in the hierarchy, so the window does not count as shown while a parent is
// inactive.
bool ConsentWindow::IsShown() const {
  const GameObject* window = _window.Get();
  return window != nullptr && window->ActiveInHierarchy();
}

void ConsentWindow::Start() { Refresh(); }
void ConsentWindow::Update() { Refresh(); }

// The question must be open and the moment right. With ShouldAskForConsent true and the start
// screen inactive, the window stays down, unless ConsentAskedAgain is true, which needs no start
// screen. Without an ad manager it is hidden.
void ConsentWindow::Refresh() {
  GameObject* window = _window.Get();
  if (window == nullptr) return;
  const AdManager* ads = AdManager::Instance.Get();
  const auto* start = _startScreen.Get();
  const bool onStartScreen = start != nullptr && start->gameObject().ActiveInHierarchy();
  const bool show = ads != nullptr && ads->ShouldAskForConsent() && (onStartScreen || ads->ConsentAskedAgain());
  // Compares the panel's own flag, not its state in the hierarchy: under an inactive parent the
  // latter stays false and SetActive would be called again at each refresh.
  if (window->ActiveSelf() != show) window->SetActive(show);
}

void StandInAdView::SetParts(GameObject* ad, engine::Text* countdown, engine::Button* close, engine::Button* install,
                             engine::Text* installCaption) {
  _ad = ad;
  _countdown = countdown;
  _close = close;
  _install = install;
  _installCaption = installCaption;
}

bool StandInAdView::IsShown() const {
  const GameObject* ad = _ad.Get();
  return ad != nullptr && ad->ActiveInHierarchy();
}

void StandInAdView::Start() { Refresh(); }
void StandInAdView::Update() { Refresh(); }

// The SDK's optional Showing is the single source: a value means the panel is up, no value means
// it is down. The texts are written in the same call that raises the panel, so a new ad does not
// appear with the words of the last one.
void StandInAdView::Refresh() {
  GameObject* ad = _ad.Get();
  if (ad == nullptr) return;
  const kits::ads::AdSdk& sdk = kits::ads::AdSdk::Instance();
  const auto& showing = sdk.Showing();
  if (ad->ActiveSelf() != showing.has_value()) ad->SetActive(showing.has_value());
  if (!showing) return;
  // Rounds up, so 4.2 seconds left reads 5 and 0 appears only once the time is over. The small
  // subtraction absorbs floating point noise: 5.0000001 would otherwise read 6 for a moment.
  const int left = static_cast<int>(std::ceil(sdk.ShowingSecondsLeft() - 1e-6));
  if (engine::Text* countdown = _countdown.Get()) {
    // Only a rewarded ad announces something at zero; for the other formats the countdown goes
    // blank.
    if (showing->format == kits::ads::AdFormat::Rewarded)
      countdown->SetText(left > 0 ? "REWARD IN " + std::to_string(left) : "REWARD EARNED");
    else
      countdown->SetText(left > 0 ? "AD ENDS IN " + std::to_string(left) : "");
  }
  // Written at each refresh, so the thanks for a click on one ad does not carry over to the next.
  if (engine::Text* caption = _installCaption.Get()) caption->SetText(showing->clicked ? "THANKS!" : "PLAY FREE");
}

// --- 2. Building blocks ---------------------------------------------------------------------

namespace {

// Pins a child to one point of its parent, given as a fraction, and moves it from there by
// `offset`, with y growing upwards. Anchor (0.5, 1) with offset (0, -130) lies on the middle line,
// 130 units below the parent's top edge.
GameObject& Element(engine::Scene& scene, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 size,
                    Vec2 offset = {0.0f, 0.0f}) {
  GameObject& object = scene.CreateObject(name, &parent.transform());
  auto& rect = engine::RectTransform::Of(object);
  rect.SetAnchors(anchor, anchor);
  rect.SetSizeDelta(size);
  rect.SetAnchoredPosition(offset);
  return object;
}

// For what must follow its parent's size: holders, full-screen panels and captions.
GameObject& Stretched(engine::Scene& scene, const std::string& name, GameObject& parent) {
  GameObject& object = scene.CreateObject(name, &parent.transform());
  engine::RectTransform::Of(object).Stretch();
  return object;
}

// Labels stay out of raycasts, so a tap on a caption lands on the button's picture underneath.
engine::Text& Label(GameObject& object, int fontSize, const std::string& text, Vec4 color = kWhite) {
  auto& label = object.AddComponent<engine::Text>();
  label.SetFontSize(fontSize);
  label.SetText(text);
  label.SetColor(color);
  label.SetRaycastTarget(false);
  return label;
}

// Decoration by default. Pass true for a button's face or for a panel that has to stop taps from
// going through.
engine::Image& Picture(GameObject& object, Vec4 color, const std::string& sprite = "", bool catchesPointer = false) {
  auto& image = object.AddComponent<engine::Image>();
  image.SetColor(color);
  image.SetSprite(sprite);
  image.SetRaycastTarget(catchesPointer);
  return image;
}

// The button has no offset of its own; callers that need one set it afterwards. `captionLabel` is
// an optional out parameter for a caption that changes later.
engine::Button& MakeButton(engine::Scene& scene, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 size,
                           Vec4 color, const std::string& caption, int fontSize, engine::Text** captionLabel = nullptr) {
  GameObject& object = Element(scene, name, parent, anchor, size);
  Picture(object, color, "", true);
  auto& button = object.AddComponent<engine::Button>();
  engine::Text& text = Label(Stretched(scene, "Caption", object), fontSize, caption);
  if (captionLabel != nullptr) *captionLabel = &text;
  return button;
}

/// Binds `action` to a click on `button`; it is dropped with the button.
void OnClick(engine::Button& button, std::function<void()> action) {
  // The button is both the key and the owner of the subscription.
  button.OnClick.Subscribe(&button, std::move(action), &button);
}

// --- 3. The consent window ------------------------------------------------------------------

void AddConsentWindow(engine::Scene& scene, GameObject& root) {
  // The component goes on the holder, not on the panel it hides: there it would switch off its own
  // object and could not bring the panel back.
  GameObject& holder = Stretched(scene, "ConsentWindow", root);
  auto& consent = holder.AddComponent<ConsentWindow>();

  GameObject& window = Stretched(scene, "ConsentPanel", holder);
  window.SetActive(false);  // shown while the question is open
  Picture(window, kDim, "", true);  // the start screen behind stays untouchable
  GameObject& card = Element(scene, "Card", window, {0.5f, 0.5f}, {900.0f, 1000.0f});
  Picture(card, kCard, "", true);
  Picture(Element(scene, "Icon", card, {0.5f, 1.0f}, {150.0f, 150.0f}, {0.0f, -130.0f}), kGold, "video");
  Label(Element(scene, "Title", card, {0.5f, 1.0f}, {820.0f, 110.0f}, {0.0f, -280.0f}), 68, "ADS HELP KEEP IT FREE", kGold);
  Label(Element(scene, "Text", card, {0.5f, 0.5f}, {780.0f, 330.0f}, {0.0f, 40.0f}), 44,
        "Bridgefall shows ads, for example a video that doubles your coins after a win. May our ad partner use "
        "data from this device to choose them? You can change this later.",
        kSoftText);

  engine::Button& accept = MakeButton(scene, "Accept", card, {0.5f, 0.0f}, {560.0f, 150.0f}, kGreen, "ACCEPT", 60);
  // Measured from the card's bottom edge, as is the offset of the button below it.
  engine::RectTransform::Of(accept.gameObject()).SetAnchoredPosition({0.0f, 270.0f});
  engine::Button& notNow = MakeButton(scene, "NotNow", card, {0.5f, 0.0f}, {560.0f, 110.0f}, kClear, "NOT NOW", 46);
  engine::RectTransform::Of(notNow.gameObject()).SetAnchoredPosition({0.0f, 110.0f});

  // The manager is looked up at the click and not captured, so the handler never holds a stale
  // pointer, and a click without a manager does nothing.
  OnClick(accept, [] {
    if (AdManager* ads = AdManager::Instance.Get()) ads->ConsentAccept();
  });
  OnClick(notNow, [] {
    if (AdManager* ads = AdManager::Instance.Get()) ads->ConsentPostpone();
  });
  // Searched once, while building. If the start screen is not in the scene yet, the handle stays
  // empty and the window no longer opens over it.
  consent.SetParts(&window, &accept, &notNow, scene.FindObjectOfType<Tamsel::UI::Scripts::TapToStart>(true));
}

// --- 4. The house ad ------------------------------------------------------------------------

void AddStandInAd(engine::Scene& scene, GameObject& root) {
  GameObject& holder = Stretched(scene, "StandInAd", root);
  auto& view = holder.AddComponent<StandInAdView>();

  GameObject& ad = Stretched(scene, "StandInAdScreen", holder);
  ad.SetActive(false);  // up while the stand-in network shows an ad
  Picture(ad, kAdSky, "square", true);  // full screen and opaque: the game is out of reach
  Picture(Element(scene, "Glow", ad, {0.5f, 0.55f}, {1300.0f, 1300.0f}), {0.35f, 0.6f, 1.0f, 0.18f}, "circle");
  Picture(Element(scene, "Sea", ad, {0.5f, 0.0f}, {1400.0f, 640.0f}, {0.0f, 200.0f}), {0.1f, 0.42f, 0.62f, 1.0f}, "square");

  GameObject& badge = Element(scene, "AdBadge", ad, {0.0f, 1.0f}, {120.0f, 70.0f}, {100.0f, -80.0f});
  Picture(badge, kGold);
  Label(Stretched(scene, "Caption", badge), 40, "AD", kInk);
  // Starts empty; Refresh fills it once an ad is showing.
  engine::Text& countdown =
      Label(Element(scene, "Countdown", ad, {1.0f, 1.0f}, {460.0f, 80.0f}, {-410.0f, -80.0f}), 44, "");
  // Keeps the end of the text in place beside the close button while its length changes, as from
  // "REWARD IN 10" to "REWARD IN 9".
  countdown.SetAlignment(engine::TextAnchor::MiddleRight);

  // Put together by hand, since MakeButton gives a plain face with a text caption and this one is
  // a disc with an icon.
  GameObject& closeObject = Element(scene, "Close", ad, {1.0f, 1.0f}, {120.0f, 120.0f}, {-90.0f, -80.0f});
  Picture(closeObject, {0.0f, 0.0f, 0.0f, 0.45f}, "circle", true);
  auto& close = closeObject.AddComponent<engine::Button>();
  Picture(Element(scene, "Cross", closeObject, {0.5f, 0.5f}, {56.0f, 56.0f}), kWhite, "close");

  Label(Element(scene, "Title", ad, {0.5f, 0.76f}, {1000.0f, 170.0f}), 150, "BRIDGEFALL", kGold);
  Label(Element(scene, "Tagline", ad, {0.5f, 0.68f}, {1000.0f, 90.0f}), 54, "MINE. BUILD. TAKE THEIR TOWERS!");
  struct Unit {
    const char* name;
    const char* sprite;
    Vec4 color;
    float x;
  };
  // The discs are 240 wide and 300 apart, which leaves 60 units between neighbours.
  const Unit units[] = {{"Archer", "bow", {0.25f, 0.55f, 0.3f, 1.0f}, -300.0f},
                        {"Warrior", "sword", {0.75f, 0.25f, 0.22f, 1.0f}, 0.0f},
                        {"Spearman", "spear", {0.3f, 0.4f, 0.8f, 1.0f}, 300.0f}};
  for (const Unit& u : units) {
    GameObject& disc = Element(scene, u.name, ad, {0.5f, 0.52f}, {240.0f, 240.0f}, {u.x, 0.0f});
    Picture(disc, u.color, "circle");
    Picture(Element(scene, "Icon", disc, {0.5f, 0.5f}, {160.0f, 160.0f}), kWhite, u.sprite);
  }
  // Centred on the middle star: i = 0 gives x = -180, i = 2 gives 0 and i = 4 gives 180. At 80
  // wide and 90 apart they do not touch.
  for (int i = 0; i < 5; ++i)
    Picture(Element(scene, "Star" + std::to_string(i + 1), ad, {0.5f, 0.4f}, {80.0f, 80.0f},
                    {-180.0f + 90.0f * static_cast<float>(i), 0.0f}),
            kGold, "star");

  // MakeButton fills this in; the view needs the label to change its words after a click.
  engine::Text* installCaption = nullptr;
  engine::Button& install =
      MakeButton(scene, "Install", ad, {0.5f, 0.27f}, {640.0f, 170.0f}, kGreen, "PLAY FREE", 72, &installCaption);
  Label(Element(scene, "Note", ad, {0.5f, 0.08f}, {1000.0f, 70.0f}), 34, "A house ad of the stand-in ad network",
        {0.85f, 0.92f, 1.0f, 0.8f});

  // Does not hide the panel itself: that happens at the Refresh that finds Showing empty.
  OnClick(close, [] { kits::ads::AdSdk::Instance().CloseAd(); });
  OnClick(install, [] { kits::ads::AdSdk::Instance().ClickAd(); });
  view.SetParts(&ad, &countdown, &close, &install, installCaption);
}

}  // namespace

// --- 5. The overlay canvas ------------------------------------------------------------------

void AddAdsInterface(engine::Scene& scene) {
  // One root for both panels, so a single canvas sets their scale and their order against the rest
  // of the game.
  GameObject& root = scene.CreateObject("AdsUI");
  auto& canvas = root.AddComponent<engine::Canvas>();
  canvas.SetReferenceResolution(kReference);
  canvas.SetScaleMode(engine::CanvasScaleMode::Fit);  // never cut off, whatever the window's shape
  canvas.SetSortingOrder(kSortingOrder);
  // The ad goes over the consent window, should both ever be up.
  AddConsentWindow(scene, root);
  AddStandInAd(scene, root);
}

}  // namespace content
