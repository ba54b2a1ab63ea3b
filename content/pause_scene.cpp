/*
 * Builds the pause interface as a tree of objects under one canvas: a corner button, an overlay
 * that starts hidden, and a settings panel inside that overlay, hidden as well. PauseMenu on the
 * root and SettingsMenu on the panel do the work; the code here creates the widgets and ties
 * presses to their methods. Callbacks hold handles to the menus and look them up at the press, so
 * a press does nothing once its menu is gone. SetLabels and SetParts come last, since they take
 * pointers to finished objects.
 */
#include "content/pause_scene.h"

#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/ads/ad_manager.h"
#include "framework/ui/pause_menu.h"
#include "framework/ui/settings_menu.h"

// Index:
//   1. building blocks (rects, labels, buttons)
//   2. the settings panel: one row per setting, its name on the left and its controls on the right
//   3. the overlay (Resume, Settings, Quit) and the corner button that opens it

namespace content {

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec4;
namespace UIS = Tamsel::UI::Scripts;

constexpr Vec2 kReference{1080.0f, 1920.0f};
// Above every other interface, the consent window and the stand-in ad (100) too: a pause
// during an ad shows.
constexpr int kPauseSortingOrder = 200;
const Vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const Vec4 kDim{0.02f, 0.04f, 0.08f, 0.8f};
const Vec4 kPanel{0.08f, 0.1f, 0.14f, 1.0f};
const Vec4 kBlue{0.25f, 0.5f, 0.85f, 1.0f};
const Vec4 kGrey{0.3f, 0.34f, 0.42f, 1.0f};
const Vec4 kRed{0.75f, 0.22f, 0.2f, 1.0f};

// --- 1. Building blocks --------------------------------------------------------------------

GameObject& Element(engine::Scene& scene, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 size,
                    Vec2 offset = {0.0f, 0.0f}) {
  GameObject& object = scene.CreateObject(name, &parent.transform());
  auto& rect = engine::RectTransform::Of(object);
  // Both anchors sit on one point, a fraction of the parent's size, so the size delta is the full
  // size in canvas units and does not grow with the parent.
  rect.SetAnchors(anchor, anchor);
  rect.SetSizeDelta(size);
  rect.SetAnchoredPosition(offset);
  return object;
}

GameObject& Stretched(engine::Scene& scene, const std::string& name, GameObject& parent) {
  GameObject& object = scene.CreateObject(name, &parent.transform());
  engine::RectTransform::Of(object).Stretch();
  return object;
}

engine::Text& Label(GameObject& object, int fontSize, const std::string& text,
                    engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter) {
  auto& label = object.AddComponent<engine::Text>();
  label.SetFontSize(fontSize);
  label.SetText(text);
  label.SetColor(kWhite);
  label.SetAlignment(alignment);
  // The text lets presses through to the image behind it; otherwise a caption would cover its own
  // button.
  label.SetRaycastTarget(false);
  return label;
}

/// An image that catches every press on it, so nothing below can be tapped.
void Backdrop(GameObject& object, Vec4 color) {
  auto& image = object.AddComponent<engine::Image>();
  image.SetColor(color);
  image.SetRaycastTarget(true);
}

// The image is both the button's face and the area that takes presses, and the caption is a
// stretched child holding the button's only text, which ToggleRow relies on to find it.
engine::Button& MakeButton(engine::Scene& scene, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 size,
                           Vec2 offset, Vec4 color, const std::string& caption, std::function<void()> action,
                           int fontSize = 56) {
  GameObject& object = Element(scene, name, parent, anchor, size, offset);
  auto& image = object.AddComponent<engine::Image>();
  image.SetColor(color);
  image.SetSprite("square");
  image.SetRaycastTarget(true);
  auto& button = object.AddComponent<engine::Button>();
  button.OnClick.Subscribe(&button, std::move(action), &button);
  Label(Stretched(scene, "Caption", object), fontSize, caption);
  return button;
}

// --- 2. Settings ---------------------------------------------------------------------------

constexpr float kRowTop = 0.76f;
// A fraction of the panel's height: at the reference 1920 a step is about 163 units, leaving some
// 53 between rows 110 high.
constexpr float kRowStep = 0.085f;
constexpr float kNameX = -250.0f;
// With pivots at the centre, names span -470 to -30 and controls 50 to 410, so the two columns
// stay apart.
constexpr float kControlX = 230.0f;

// Row 0 sits at 0.76 of the height and the last one, row 6, at 0.76 - 6 * 0.085 = 0.25, still
// above the Back button at 0.13.
Vec2 RowAnchor(int row) { return {0.5f, kRowTop - kRowStep * static_cast<float>(row)}; }

void RowName(engine::Scene& scene, GameObject& panel, int row, const std::string& name) {
  Label(Element(scene, name + "Name", panel, RowAnchor(row), {440.0f, 110.0f}, {kNameX, 0.0f}), 52, name,
        engine::TextAnchor::MiddleLeft);
}

/// A row whose value is the button itself: a tap changes it.
engine::Text& ToggleRow(engine::Scene& scene, GameObject& panel, int row, const std::string& name,
                        std::function<void()> action) {
  RowName(scene, panel, row, name);
  engine::Button& button =
      MakeButton(scene, name + "Toggle", panel, RowAnchor(row), {360.0f, 110.0f}, {kControlX, 0.0f}, kBlue, "", std::move(action), 48);
  // MakeButton has just added the caption, so the search finds it; passing true makes it look at
  // inactive objects too.
  return *button.gameObject().GetComponentInChildren<engine::Text>(true);  // the panel is still hidden
}

/// A row with a value between a minus and a plus button.
engine::Text& StepRow(engine::Scene& scene, GameObject& panel, int row, const std::string& name,
                      std::function<void(int)> step) {
  RowName(scene, panel, row, name);
  // The three parts fill the same 360 units as a toggle: minus from 50 to 160, the value to 300,
  // plus to 410. The step callback is copied into both buttons and receives -1 or 1.
  MakeButton(scene, name + "Down", panel, RowAnchor(row), {110.0f, 110.0f}, {kControlX - 125.0f, 0.0f}, kBlue, "-",
             [step] { step(-1); }, 64);
  MakeButton(scene, name + "Up", panel, RowAnchor(row), {110.0f, 110.0f}, {kControlX + 125.0f, 0.0f}, kBlue, "+",
             [step] { step(1); }, 64);
  return Label(Element(scene, name + "Value", panel, RowAnchor(row), {140.0f, 110.0f}, {kControlX, 0.0f}), 44, "");
}

// The menu is created before the rows because their callbacks need its handle, and the finished
// labels go back to it afterwards. Row numbers fix the layout from top to bottom, so a new row
// needs the next free number and room above the Back button.
GameObject& AddSettingsPanel(engine::Scene& scene, GameObject& overlay, const engine::Handle<UIS::PauseMenu>& pause) {
  GameObject& panel = Stretched(scene, "Settings", overlay);
  panel.SetActive(false);  // opened from the overlay
  Backdrop(panel, kPanel);
  Label(Element(scene, "Title", panel, {0.5f, 0.86f}, {900.0f, 140.0f}), 88, "SETTINGS");
  auto& menu = panel.AddComponent<UIS::SettingsMenu>();
  const engine::Handle<UIS::SettingsMenu> m(&menu);
  auto with = [m](auto call) {
    return [m, call] {
      if (UIS::SettingsMenu* s = m.Get()) call(*s);
    };
  };
  // One press moves the volume by 10 up or down; the UI size row passes the bare direction on
  // instead.
  constexpr int kVolumeStep = 10;
  UIS::SettingsMenu::Labels labels;
  labels.sound = &ToggleRow(scene, panel, 0, "SOUND", with([](UIS::SettingsMenu& s) { s.ToggleSound(); }));
  labels.volume = &StepRow(scene, panel, 1, "VOLUME", [m](int d) {
    if (UIS::SettingsMenu* s = m.Get()) s->ChangeVolume(d * kVolumeStep);
  });
  labels.vibration = &ToggleRow(scene, panel, 2, "VIBRATION", with([](UIS::SettingsMenu& s) { s.ToggleVibration(); }));
  labels.uiScale = &StepRow(scene, panel, 3, "UI SIZE", [m](int d) {
    if (UIS::SettingsMenu* s = m.Get()) s->ChangeUiScale(d);
  });
  labels.frameRate = &ToggleRow(scene, panel, 4, "FRAME RATE", with([](UIS::SettingsMenu& s) { s.ToggleFrameRate(); }));
  labels.graphics = &ToggleRow(scene, panel, 5, "GRAPHICS", with([](UIS::SettingsMenu& s) { s.CycleGraphics(); }));
  labels.consent = &ToggleRow(scene, panel, 6, "AD CONSENT", with([](UIS::SettingsMenu& s) { s.RequestConsent(); }));
  menu.SetLabels(labels);
  // Resumed first, so the consent window does not open under the pause overlay.
  menu.SetConsentRequest([pause] {
    if (UIS::PauseMenu* p = pause.Get()) p->Resume();
    // Both targets are looked up at the press; with no AdManager instance the game merely resumes.
    if (auto* ads = Tamsel::Scripts::Ads::AdManager::Instance.Get()) ads->ReviewConsent();
  });
  MakeButton(scene, "Back", panel, {0.5f, 0.13f}, {460.0f, 140.0f}, {0.0f, 0.0f}, kGrey, "BACK", [pause] {
    if (UIS::PauseMenu* p = pause.Get()) p->CloseSettings();
  });
  return panel;
}

}  // namespace

// --- 3. Overlay ----------------------------------------------------------------------------

void AddPauseInterface(engine::Scene& scene) {
  GameObject& root = scene.CreateObject("PauseUI");
  auto& canvas = root.AddComponent<engine::Canvas>();
  canvas.SetReferenceResolution(kReference);
  canvas.SetScaleMode(engine::CanvasScaleMode::Fit);
  canvas.SetSortingOrder(kPauseSortingOrder);
  auto& pause = root.AddComponent<UIS::PauseMenu>();
  const engine::Handle<UIS::PauseMenu> p(&pause);
  auto call = [p](void (UIS::PauseMenu::*method)()) {
    return [p, method] {
      if (UIS::PauseMenu* menu = p.Get()) (menu->*method)();
    };
  };

  // Top right, left of the cheat menu's hidden corner and clear of the wallet on the left.
  MakeButton(scene, "PauseButton", root, {1.0f, 1.0f}, {110.0f, 110.0f}, {-235.0f, -75.0f}, kGrey, "II",
             call(&UIS::PauseMenu::Pause), 52);

  // The pause button hangs from the root, not from here, so hiding the overlay leaves it in place.
  GameObject& overlay = Stretched(scene, "PauseOverlay", root);
  overlay.SetActive(false);  // shown while paused
  Backdrop(overlay, kDim);
  GameObject& title = Element(scene, "Title", overlay, {0.5f, 0.72f}, {900.0f, 160.0f});
  Label(title, 110, "PAUSED");
  MakeButton(scene, "Resume", overlay, {0.5f, 0.56f}, {560.0f, 150.0f}, {0.0f, 0.0f}, kBlue, "RESUME",
             call(&UIS::PauseMenu::Resume));
  MakeButton(scene, "SettingsButton", overlay, {0.5f, 0.46f}, {560.0f, 150.0f}, {0.0f, 0.0f}, kGrey, "SETTINGS",
             call(&UIS::PauseMenu::OpenSettings));
  MakeButton(scene, "Quit", overlay, {0.5f, 0.36f}, {560.0f, 150.0f}, {0.0f, 0.0f}, kRed, "QUIT",
             call(&UIS::PauseMenu::Quit));
  // Built as a child of the overlay, so it can show only while the overlay does, whatever its own
  // active flag says.
  GameObject& settings = AddSettingsPanel(scene, overlay, p);
  pause.SetParts(&overlay, &settings, &title);
}

}  // namespace content
