/*
 * Builds the resource counters at the right edge of the screen: a canvas with one row per
 * resource, each a panel with an icon and two overlaid number labels. ResourceLine on the row
 * works on the first label, while SteadyLabel on the second takes the first as its source. Every
 * row is assembled inactive and switched on only when complete, so its components start with
 * everything in place. BackPack joins the canvas object once the rows exist.
 */
#include "content/resource_panel.h"

#include <string>

#include "content/palette.h"
#include "content/steady_label.h"
#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/view/mesh_renderer.h"
#include "game/level/game_types.h"
#include "game/player/back_pack.h"
#include "game/player/resource_line.h"

namespace content {

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using ResourceBehaviour::ResourceType;

constexpr Vec2 kReference{1080.0f, 1920.0f};
constexpr Vec2 kRowSize{250.0f, 96.0f};
// Below the level label and the progress bar at the top of the in-game screen.
constexpr float kFirstRowY = -330.0f;
constexpr float kRowSpacing = 112.0f;
constexpr float kRightMargin = 36.0f;

// The anchor is a fraction of the parent and the pivot one of the object itself: with x = 1 for
// both, the right edges coincide and a negative offset moves the object inwards.
engine::RectTransform& Place(GameObject& object, Vec2 anchor, Vec2 pivot, Vec2 size, Vec2 at) {
  auto& rect = engine::RectTransform::Of(object);
  rect.SetAnchors(anchor, anchor);
  rect.SetPivot(pivot);
  rect.SetSizeDelta(size);
  rect.SetAnchoredPosition(at);
  return rect;
}

engine::Image& Picture(GameObject& object, engine::Vec4 color, std::string sprite = {}) {
  auto& image = object.AddComponent<engine::Image>();
  image.SetColor(color);
  image.SetSprite(std::move(sprite));
  image.SetRaycastTarget(false);  // presses go through to the joystick
  return image;
}

void AddRow(engine::Scene& scene, GameObject& panel, ResourceType type, int index) {
  const std::string name = ResourceBehaviour::ResourceName(type);
  GameObject& row = scene.CreateObject(name + "Line", &panel.transform());
  row.SetActive(false);  // wakes once its label is in place
  // Rows are 96 high and 112 apart, leaving 16 between them: their centres lie at -330, -442 and
  // -554 from the top.
  Place(row, {1.0f, 1.0f}, {1.0f, 0.5f}, kRowSize,
        {-kRightMargin, kFirstRowY - kRowSpacing * static_cast<float>(index)});
  Picture(row, content::Palette::kUiPanel, "Panel");

  GameObject& icon = scene.CreateObject("Icon", &row.transform());
  Place(icon, {0.0f, 0.5f}, {0.5f, 0.5f}, {72.0f, 72.0f}, {56.0f, 0.0f});
  // The sprite is named after the resource plus "Icon", so a new type needs a sprite so named.
  Picture(icon, content::Palette::kUiText, name + "Icon");

  // The row's first label is the one it punches: a faint echo behind the steady digits.
  auto number = [&](const char* name, engine::Vec4 color) -> engine::Text& {
    GameObject& object = scene.CreateObject(name, &row.transform());
    Place(object, {1.0f, 0.5f}, {1.0f, 0.5f}, {140.0f, 80.0f}, {-24.0f, 0.0f});
    auto& label = object.AddComponent<engine::Text>();
    label.SetText("0");
    label.SetFontSize(60);
    label.SetAlignment(engine::TextAnchor::MiddleRight);
    label.SetColor(color);
    label.SetRaycastTarget(false);
    return label;
  };
  engine::Text& punched = number("Amount", engine::Vec4(Vec3(Palette::kUiText), 0.4f));
  // Must be created after the punched label, or the row would find this one first.
  engine::Text& digits = number("Digits", Palette::kUiText);
  digits.gameObject().AddComponent<SteadyLabel>()._source = &punched;

  row.AddComponent<UI::ResourcePanel::ResourceLine>().ResourceType = type;
  row.SetActive(true);
}

}  // namespace

void AddResourcePanel(engine::Scene& scene) {
  GameObject& panel = scene.CreateObject("ResourcePanel");
  auto& canvas = panel.AddComponent<engine::Canvas>();
  canvas.SetReferenceResolution(kReference);
  canvas.SetScaleMode(engine::CanvasScaleMode::Fit);  // never cut off, whatever the window's shape
  const ResourceType order[] = {ResourceType::Wood, ResourceType::Stone, ResourceType::Iron};
  for (int i = 0; i < 3; ++i) AddRow(scene, panel, order[i], i);
  panel.AddComponent<UnitsBehaviour::Player::BackPack>();
}

}  // namespace content
