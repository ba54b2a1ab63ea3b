#include "content/game_scene.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/view/mesh_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/key_shortcut.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/flow/communicator.h"
#include "framework/ui/in_game_screen.h"
#include "framework/ui/progress_bar.h"
#include "framework/ui/tap_to_start.h"
#include "framework/ui/ui_manager.h"
#include "content/ads_interface.h"
#include "content/guidance.h"
#include "content/level_scene.h"
#include "content/palette.h"
#include "content/pulse.h"
#include "content/pause_scene.h"
#include "content/resource_panel.h"
#include "content/rewards_scene.h"
#include "content/shop_panel.h"
#include "content/ui_icons.h"
#include "content/unit_templates.h"
#include "game/level/level_loader.h"

// Index of the scene's parts:
//   1. the hub and the level loader (the hub reads the level list when it is created), the sea,
//      the cameras and the character
//   2. the interface root: screen manager, start screen, in-game screen with its progress bar
//   3. the resource counters with the backpack, and the shop panel, content/shop_panel.cpp
//   4. the ad manager and the rewards interface (wallet, coins, end screens, leaderboards,
//      cheat menu), content/rewards_scene.cpp
//   5. the consent window and the stand-in ad, over everything, content/ads_interface.cpp
//   6. the pause overlay and its settings, over those too, content/pause_scene.cpp

namespace content {

namespace {

using engine::Vec2;
using engine::Vec4;

// Portrait phone, in canvas reference units.
constexpr Vec2 kReference{1080.0f, 1920.0f};
const Vec4 kLabelColor{1.0f, 1.0f, 1.0f, 1.0f};

engine::RectTransform& Rect(engine::GameObject& object) { return engine::RectTransform::Of(object); }

/// A child rect anchored at `anchor` of its parent, `size` units, `offset` from the anchor.
engine::GameObject& Element(engine::Scene& scene, const std::string& name, engine::GameObject& parent, Vec2 anchor,
                            Vec2 size, Vec2 offset = {0.0f, 0.0f}) {
  engine::GameObject& object = scene.CreateObject(name, &parent.transform());
  auto& rect = Rect(object);
  rect.SetAnchors(anchor, anchor);
  rect.SetSizeDelta(size);
  rect.SetAnchoredPosition(offset);
  return object;
}

engine::Text& Label(engine::GameObject& object, int fontSize, engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter) {
  auto& text = object.AddComponent<engine::Text>();
  text.SetFontSize(fontSize);
  text.SetAlignment(alignment);
  text.SetColor(kLabelColor);
  text.SetRaycastTarget(false);
  return text;
}

void AddStartScreen(engine::Scene& scene, engine::GameObject& root) {
  engine::GameObject& screen = scene.CreateObject("TapToStart", &root.transform());
  Rect(screen).Stretch();
  // An invisible target over the whole screen: a press anywhere starts the level.
  auto& area = screen.AddComponent<engine::Image>();
  area.SetColor(Vec4(0.0f, 0.0f, 0.0f, 0.0f));
  auto& tap = screen.AddComponent<Tamsel::UI::Scripts::TapToStart>();
  auto& shortcut = screen.AddComponent<engine::KeyShortcut>();
  shortcut.SetKeys({engine::Key::Space, engine::Key::Enter});
  shortcut.SetGamepadButtons({engine::GamepadButton::South});
  engine::GameObject& level = Element(scene, "LevelNumber", screen, {0.5f, 0.75f}, {900.0f, 160.0f});
  tap.SetLevelNumberLabel(&Label(level, 110));
  // What to do, under the level label, beating gently until the tap.
  engine::GameObject& prompt = Element(scene, "TapToPlay", screen, {0.5f, 0.75f}, {900.0f, 110.0f}, {0.0f, -150.0f});
  Label(prompt, 76).SetText("TAP TO PLAY");
  prompt.AddComponent<Pulse>();
}

void AddInGameScreen(engine::Scene& scene, engine::GameObject& root) {
  engine::GameObject& screen = scene.CreateObject("InGameScreen", &root.transform());
  screen.SetActive(false);  // shown at game start
  Rect(screen).Stretch();
  auto& inGame = screen.AddComponent<Tamsel::UI::Scripts::InGameScreen>();
  engine::GameObject& level = Element(scene, "CurrentLevel", screen, {0.5f, 1.0f}, {600.0f, 90.0f}, {0.0f, -110.0f});
  inGame.SetCurrentLevelLabel(&Label(level, 64));

  engine::GameObject& bar = Element(scene, "ProgressBar", screen, {0.5f, 1.0f}, {640.0f, 44.0f}, {0.0f, -200.0f});
  auto& progress = bar.AddComponent<Tamsel::UI::Scripts::ProgressBar>();
  engine::GameObject& back = Element(scene, "Background", bar, {0.5f, 0.5f}, {0.0f, 0.0f});
  Rect(back).Stretch();
  auto& backImage = back.AddComponent<engine::Image>();
  backImage.SetColor(Vec4(0.1f, 0.12f, 0.16f, 0.8f));
  backImage.SetRaycastTarget(false);
  engine::GameObject& fill = Element(scene, "Fill", bar, {0.5f, 0.5f}, {0.0f, 0.0f});
  Rect(fill).Stretch();
  auto& fillImage = fill.AddComponent<engine::Image>();
  fillImage.SetColor(Vec4(0.35f, 0.8f, 0.3f, 1.0f));
  fillImage.SetType(engine::ImageType::Filled);
  fillImage.SetFillMethod(engine::FillMethod::Horizontal);
  fillImage.SetFillOrigin(0);
  fillImage.SetFillAmount(0.0f);
  fillImage.SetRaycastTarget(false);
  engine::GameObject& from = Element(scene, "FromLevel", bar, {0.0f, 0.5f}, {110.0f, 80.0f}, {-70.0f, 0.0f});
  engine::GameObject& to = Element(scene, "ToLevel", bar, {1.0f, 0.5f}, {110.0f, 80.0f}, {70.0f, 0.0f});
  progress.SetParts(&fillImage, &Label(from, 52), &Label(to, 52));
}

void AddInterface(engine::Scene& scene) {
  engine::GameObject& root = scene.CreateObject("UI");
  auto& canvas = root.AddComponent<engine::Canvas>();
  canvas.SetReferenceResolution(kReference);
  canvas.SetScaleMode(engine::CanvasScaleMode::Fit);  // never cut off, whatever the window's shape
  root.AddComponent<Tamsel::UI::Scripts::UIManager>();
  AddStartScreen(scene, root);
  AddInGameScreen(scene, root);
}

/// An arrow image on the guide's canvas, anchored at the bottom-left so its position is in
/// canvas units from there.
engine::RectTransform& PointerArrow(engine::Scene& scene, engine::GameObject& canvas, const std::string& name,
                                    const std::string& sprite, Vec4 color, Vec2 size) {
  engine::GameObject& arrow = Element(scene, name, canvas, {0.0f, 0.0f}, size);
  auto& image = arrow.AddComponent<engine::Image>();
  image.SetSprite(sprite);
  image.SetColor(color);
  image.SetRaycastTarget(false);  // presses go through to the joystick and the buttons
  arrow.SetActive(false);
  return Rect(arrow);
}

/// The tutorial's pointers and the alarm for a tower under attack: a bouncing arrow in the world,
/// arrows on the screen's edge, one over the unit button.
void AddGuidance(engine::Scene& scene, LevelControl::LevelLoader& loader) {
  // A flat arrow in the pointer's own x-y plane, its point at the origin; the guide turns it to
  // face the camera.
  engine::GameObject& pointer = scene.CreateObject("HintPointer");
  auto part = [&](const char* name, engine::PrimitiveShape shape, engine::Vec3 at, engine::Vec3 size, engine::Vec3 euler) {
    engine::GameObject& object = scene.CreateObject(name, &pointer.transform());
    object.transform().SetLocalPosition(at);
    object.transform().SetLocalEulerAngles(euler);
    auto& look = object.AddComponent<engine::MeshRenderer>(shape, size, Palette::kOutline, engine::SurfaceStyle::Unlit);
    look.SetCastShadows(false);
  };
  part("Head", engine::PrimitiveShape::Cone, {0.0f, 0.35f, 0.0f}, {0.9f, 0.7f, 0.2f}, {180.0f, 0.0f, 0.0f});
  part("Shaft", engine::PrimitiveShape::Box, {0.0f, 0.95f, 0.0f}, {0.34f, 0.6f, 0.12f}, {0.0f, 0.0f, 0.0f});
  pointer.SetActive(false);

  engine::GameObject& root = scene.CreateObject("Guide");
  root.SetActive(false);  // wakes with its parts in place
  auto& canvas = root.AddComponent<engine::Canvas>();
  canvas.SetReferenceResolution(kReference);
  canvas.SetMatchWidthOrHeight(0.5f);
  canvas.SetSortingOrder(5);  // over the HUD and the shop panel; hidden on the end screens
  auto& guide = root.AddComponent<TutorialGuide>();
  guide._levelLoader = &loader;
  guide._player = loader._player;
  guide._worldArrow = &pointer;
  guide._edgeArrow = &PointerArrow(scene, root, "EdgeArrow", "HintArrow", Palette::kOutline, {150.0f, 170.0f});
  guide._buttonArrow = &PointerArrow(scene, root, "ButtonArrow", "HintArrow", Palette::kOutline, {120.0f, 140.0f});
  auto& alarm = root.AddComponent<TowerAlarm>();
  alarm._levelLoader = &loader;
  alarm._marker = &PointerArrow(scene, root, "TowerAlarm", "AlarmArrow", Palette::kEnemy, {150.0f, 170.0f});
  root.SetActive(true);
}

/// The end screens live on a canvas seen through the UI camera, and overlays draw over such
/// canvases: the HUD panels that stay up while a level ends move onto the same camera, under
/// the end screens, so these cover them from their first frame.
void StackPanelsUnderEndScreens(engine::Scene& scene) {
  engine::GameObject* rewards = scene.Find("RewardsUI");
  engine::Canvas* top = rewards != nullptr ? rewards->GetComponent<engine::Canvas>() : nullptr;
  if (top == nullptr || top->WorldCamera() == nullptr) return;
  for (const char* name : {"ShopPanel", "ResourcePanel"})
    if (engine::GameObject* panel = scene.Find(name))
      if (auto* canvas = panel->GetComponent<engine::Canvas>()) {
        canvas->SetRenderMode(engine::CanvasRenderMode::ScreenSpaceCamera);
        canvas->SetWorldCamera(top->WorldCamera());
        canvas->SetPlaneDistance(top->PlaneDistance());
        canvas->SetSortingOrder(top->SortingOrder() - 1);
      }
}

}  // namespace

void BuildGameScene(engine::Scene& scene, const SceneOptions& options) {
  // The unit catalogue and the battle's templates first: the level templates read them.
  if (!AddBattle(scene)) return;  // the catalogue could not be read; the runtime quits
  // The hub's object wakes once the scene data it reads (the level loader) is in place; the
  // loader wakes right after it, so the hub's forwarders stand ahead of the loader's handlers.
  engine::GameObject& hubObject = scene.CreateObject("Communicator");
  hubObject.SetActive(false);
  auto& hub = hubObject.AddComponent<Tamsel::Scripts::Communicator>();
  engine::GameObject* loaderObject = AddLevelLoader(scene, options.singleLevel);
  if (loaderObject == nullptr) return;  // the level list could not be read; the runtime quits
  auto& loader = *loaderObject->GetComponent<LevelControl::LevelLoader>();
  hub.SetLevelLoader(&loader);
  hubObject.SetActive(true);
  loaderObject->SetActive(true);
  AddLevelSurroundings(scene, loader);

  AddInterface(scene);
  AddResourcePanel(scene);
  AddShopPanel(scene, loader);
  if (!AddAdManager(scene)) return;  // the ad settings could not be read; the runtime quits
  AddRewardsInterface(scene);
  StackPanelsUnderEndScreens(scene);
  AddGuidance(scene, loader);
  AddAdsInterface(scene);  // its windows over everything
  AddPauseInterface(scene);  // over those too
}

void RegisterScenes(engine::Runtime& runtime, SceneOptions options) {
  RegisterIcons();
  runtime.RegisterScene(kGameScene, [options](engine::Scene& scene) { BuildGameScene(scene, options); });
}

}  // namespace content
