/*
 * Builds the strip at the bottom of the screen where units are bought, with one button per unit
 * kind. AddButton assembles a button, reads its price and resource from the unit catalogue and
 * stores that record in the ShopButton; AddShopPanel then goes through the finished buttons and
 * ties each click to the purchase method matching its record. The root stays inactive during all
 * of this and is switched on last, so components wake with their fields already set.
 */
#include "content/shop_panel.h"

#include <string>

#include "content/palette.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/key_shortcut.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/view/mesh_renderer.h"
#include "game/battle/unit_catalogue.h"
#include "game/battle/unit_info.h"
#include "game/level/level_loader.h"
#include "game/shop/shop_button.h"
#include "game/shop/shop_buttons.h"

namespace content {

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec4;
using UnitsBehaviour::UnitType;

constexpr Vec2 kReference{1080.0f, 1920.0f};
constexpr Vec2 kStripSize{1040.0f, 330.0f};
constexpr float kStripBottom = 40.0f;
constexpr Vec2 kButtonSize{310.0f, 280.0f};
// Buttons 310 wide leave gaps of 25. The outer ones are centred at -335 and 335 and reach 490 from
// the middle, inside the strip's half width of 520.
constexpr float kButtonSpacing = 335.0f;
const Vec4 kCard{0.93f, 0.86f, 0.7f, 1.0f};
const Vec4 kFigure{0.2f, 0.16f, 0.12f, 1.0f};

// Sets the pivot as well as the anchors, so `at` is the distance from the anchor point to the
// pivot and `size` is the full size.
engine::RectTransform& Place(GameObject& object, Vec2 anchor, Vec2 pivot, Vec2 size, Vec2 at) {
  auto& rect = engine::RectTransform::Of(object);
  rect.SetAnchors(anchor, anchor);
  rect.SetPivot(pivot);
  rect.SetSizeDelta(size);
  rect.SetAnchoredPosition(at);
  return rect;
}

GameObject& Element(engine::Scene& scene, const std::string& name, GameObject& parent, Vec2 size, Vec2 at) {
  GameObject& object = scene.CreateObject(name, &parent.transform());
  Place(object, {0.5f, 0.5f}, {0.5f, 0.5f}, size, at);
  return object;
}

struct ButtonLook {
  UnitType kind;
  const char* sprite;
};

/// A unit button: the card (raw image) with the unit's picture, and below it the price with the
/// icon of its resource. The price is the button's first label.
Shop::ShopButton& AddButton(engine::Scene& scene, GameObject& strip, const ButtonLook& look, float x, int index) {
  // `index` picks the key and the gamepad button from tables of three, so it must be 0, 1 or 2.
  GameObject& object = scene.CreateObject(std::string(UnitsBehaviour::UnitTypeName(look.kind)) + "Button", &strip.transform());
  object.SetActive(false);  // wakes once its parts are in place
  Place(object, {0.5f, 0.5f}, {0.5f, 0.5f}, kButtonSize, {x, 0.0f});
  object.AddComponent<engine::Image>().SetColor(content::Palette::kUiButton);
  object.AddComponent<engine::Button>();
  // 1, 2, 3 from the left, and the gamepad's left, top and right face buttons.
  constexpr engine::Key kKeys[] = {engine::Key::Digit1, engine::Key::Digit2, engine::Key::Digit3};
  constexpr engine::GamepadButton kPad[] = {engine::GamepadButton::West, engine::GamepadButton::North,
                                            engine::GamepadButton::East};
  auto& shortcut = object.AddComponent<engine::KeyShortcut>();
  shortcut.SetKeys({kKeys[index]});
  shortcut.SetGamepadButtons({kPad[index]});

  GameObject& card = Element(scene, "Card", object, {250.0f, 160.0f}, {0.0f, 40.0f});
  auto& raw = card.AddComponent<engine::RawImage>();
  raw.SetTexture("UnitCard");
  raw.SetColor(kCard);
  raw.SetRaycastTarget(false);

  GameObject& figure = Element(scene, "Icon", card, {130.0f, 130.0f}, {0.0f, 0.0f});
  auto& icon = figure.AddComponent<engine::Image>();
  icon.SetSprite(look.sprite);
  icon.SetColor(kFigure);
  icon.SetRaycastTarget(false);

  // May come back empty. The button is still built, with an error logged and "?" as its price, and
  // AddShopPanel later leaves its click unbound.
  const auto record = UnitsBehaviour::UnitCatalogue::Find(look.kind);
  if (!record) engine::Log::Error("shop panel: the unit catalogue has no ", UnitsBehaviour::UnitTypeName(look.kind));
  // Centred at -30 and 120 wide, the right-aligned number ends at 30, just where the 70 wide
  // resource icon centred at 65 begins.
  GameObject& price = Element(scene, "Price", object, {120.0f, 80.0f}, {-30.0f, -85.0f});
  auto& label = price.AddComponent<engine::Text>();
  label.SetText(record ? std::to_string(record->Price) : "?");
  label.SetFontSize(64);
  label.SetAlignment(engine::TextAnchor::MiddleRight);
  label.SetColor(content::Palette::kUiText);
  label.SetRaycastTarget(false);

  GameObject& resource = Element(scene, "ResourceIcon", object, {70.0f, 70.0f}, {65.0f, -85.0f});
  auto& resourceIcon = resource.AddComponent<engine::Image>();
  // Without a record or its resource information the icon keeps no sprite, and nothing is
  // dereferenced.
  if (record && record->ResourceInfo)
    resourceIcon.SetSprite(std::string(ResourceBehaviour::ResourceName(record->ResourceInfo->ResourceType)) + "Icon");
  resourceIcon.SetColor(content::Palette::kUiText);
  resourceIcon.SetRaycastTarget(false);

  auto& button = object.AddComponent<Shop::ShopButton>();
  button.UnitInfo = record;
  button._imageToFade = &icon;
  button._rawImageToFade = &raw;
  // Sets only the button's own state. The panel's root is still inactive, so the button really
  // wakes when AddShopPanel switches the root on.
  object.SetActive(true);
  return button;
}

}  // namespace

void AddShopPanel(engine::Scene& scene, LevelControl::LevelLoader& loader) {
  GameObject& root = scene.CreateObject("ShopPanel");
  root.SetActive(false);  // the panel wakes once its buttons are in place
  auto& canvas = root.AddComponent<engine::Canvas>();
  canvas.SetReferenceResolution(kReference);
  canvas.SetScaleMode(engine::CanvasScaleMode::Fit);  // never cut off, whatever the window's shape

  GameObject& strip = scene.CreateObject("Strip", &root.transform());
  // Anchor and pivot are both at the bottom centre, so the strip spans 40 to 370 units above the
  // lower edge.
  auto& stripRect = Place(strip, {0.5f, 0.0f}, {0.5f, 0.0f}, kStripSize, {0.0f, kStripBottom});
  auto& back = strip.AddComponent<engine::Image>();
  back.SetColor(content::Palette::kUiPanel);
  back.SetSprite("Panel");
  back.SetRaycastTarget(false);  // presses between the buttons go through to the joystick

  // The order here decides position, number key and gamepad button alike: the archer comes first,
  // at x = -335 with key 1.
  const ButtonLook looks[] = {{UnitType::Archer, "bow"}, {UnitType::Warrior, "sword"}, {UnitType::Spearman, "spear"}};
  for (int i = 0; i < 3; ++i) AddButton(scene, strip, looks[i], kButtonSpacing * static_cast<float>(i - 1), i);

  auto& panel = root.AddComponent<Shop::ShopButtons>();
  // The panel keeps a pointer to the loader, so the loader has to outlive it.
  panel._levelLoader = &loader;
  panel._shopPanel = &stripRect;
  // The `true` includes inactive objects; without it this search would find no buttons.
  for (Shop::ShopButton* button : root.GetComponentsInChildren<Shop::ShopButton>(true)) {  // root still inactive
    if (!button->UnitInfo) continue;
    auto* click = button->GetComponent<engine::Button>();
    // Decided by the catalogue record and not by the look table, so the click buys the unit whose
    // price is shown.
    switch (button->UnitInfo->UnitType) {
      case UnitType::Archer: click->OnClick.Subscribe(&panel, &Shop::ShopButtons::BuyArcher); break;
      case UnitType::Warrior: click->OnClick.Subscribe(&panel, &Shop::ShopButtons::BuyWarrior); break;
      case UnitType::Spearman: click->OnClick.Subscribe(&panel, &Shop::ShopButtons::BuySpearman); break;
      // The strip has no tower button; the case completes the list of kinds and binds nothing.
      case UnitType::Tower: break;
    }
  }
  root.SetActive(true);
}

}  // namespace content
