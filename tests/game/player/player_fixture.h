#pragma once
// Small scenes for the player's subsystem: the hub (with a level loader that builds nothing),
// the resource panel with one counter row per resource type and the backpack after it.

#include <array>
#include <cstdint>
#include <string>

#include <memory>

#include "engine/core/game_object.h"
#include "engine/input/joystick.h"
#include "engine/motion/animator.h"
#include "engine/motion/tween.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/character_motor.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/flow/communicator.h"
#include "framework/flow/hub_links.h"
#include "game/level/game_types.h"
#include "game/player/back_pack.h"
#include "game/player/mining.h"
#include "game/player/player_effects.h"
#include "game/player/player_moving.h"
#include "game/player/resource_line.h"
#include "kits/haptics/feedback_player.h"
#include "kits/haptics/haptics.h"
#include "runtime_fixture.h"
#include "game/physics_layers.h"

namespace playertest {

using ResourceBehaviour::ResourceType;
using engine::Vec2;
using engine::Vec3;

/// A level list of two levels that builds nothing, so the hub has a loader to talk to.
class NoLevels final : public engine::Component, public Tamsel::Scripts::ILevelLoader {
 public:
  int32_t LevelsCount() const override { return 2; }
  bool IsTutorialLevel(int32_t index) const override { return index == 0; }
  void CreateLevel() override {}
};

/// The character's parameters on a single still state: "Speed", "Falling" (starts true), "Chop".
inline std::shared_ptr<const engine::AnimatorController> CharacterParameters() {
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->name = "test character";
  controller->parameters = {{"Speed", engine::AnimatorParameterType::Float, 0.0f},
                            {"Falling", engine::AnimatorParameterType::Bool, 1.0f},
                            {"Chop", engine::AnimatorParameterType::Bool, 0.0f}};
  controller->states.push_back({"Idle", engine::AnimationClip{"Idle", 1.0f, true, {}, {}}, 1.0f, ""});
  return controller;
}

/// What the character object carries; `controller` false leaves the motor without a driver, so
/// the character hangs where it is put.
struct CharacterParts {
  engine::GameObject* object = nullptr;
  engine::CharacterMotor* motor = nullptr;
  engine::CharacterController* controller = nullptr;
  engine::Animator* animator = nullptr;
  kits::haptics::FeedbackPlayer* feedback = nullptr;
  UnitsBehaviour::Player::PlayerMoving* moving = nullptr;
  UnitsBehaviour::Player::PlayerEffects* effects = nullptr;
  engine::Joystick* joystick = nullptr;
};

inline constexpr std::array<ResourceType, 3> kAllTypes = {ResourceType::Iron, ResourceType::Stone, ResourceType::Wood};

class PlayerTest : public testsupport::RuntimeTest {
 protected:
  /// The hub, created first as in the game scene. Runs no frame.
  Tamsel::Scripts::Communicator& MakeHub() {
    engine::GameObject& hubObject = Make("Communicator");
    hubObject.SetActive(false);
    hub = &hubObject.AddComponent<Tamsel::Scripts::Communicator>();
    hub->EnableAppmetrica = false;
    hub->SetLevelLoader(&Make("Levels").AddComponent<NoLevels>());
    hubObject.SetActive(true);
    return *hub;
  }

  /// A counter row of `type` at `place` with its number label below it, awake.
  UI::ResourcePanel::ResourceLine& MakeRow(engine::GameObject& panel, ResourceType type, Vec2 place) {
    engine::GameObject& row = Make(std::string("Row ") + ResourceBehaviour::ResourceName(type), &panel.transform());
    row.SetActive(false);
    engine::RectTransform::Of(row).SetAnchoredPosition(place);
    Make("Icon", &row.transform());
    auto& label = Make("Amount", &row.transform()).AddComponent<engine::Text>();
    label.SetText("-");
    auto& line = row.AddComponent<UI::ResourcePanel::ResourceLine>();
    line.ResourceType = type;
    row.SetActive(true);
    return line;
  }

  /// The hub, a panel with a row per type (Iron, Stone, Wood from the top), then the backpack.
  UnitsBehaviour::Player::BackPack& MakeBackPack() {
    if (hub == nullptr) MakeHub();
    engine::GameObject& panel = Make("ResourcePanel");
    panel.AddComponent<engine::Canvas>();
    for (size_t i = 0; i < kAllTypes.size(); ++i)
      rows[i] = &MakeRow(panel, kAllTypes[i], {-120.0f, 300.0f - 100.0f * static_cast<float>(i)});
    backPack = &Make("BackPack").AddComponent<UnitsBehaviour::Player::BackPack>();
    return *backPack;
  }

  UI::ResourcePanel::ResourceLine& Row(ResourceType type) { return *rows[static_cast<size_t>(type)]; }
  engine::Text& Label(ResourceType type) { return *Row(type).GetComponentInChildren<engine::Text>(); }
  Vec2 RowAt(ResourceType type) { return engine::RectTransform::Of(Row(type).gameObject()).AnchoredPosition(); }
  Vec2 Shown(ResourceType type) { return Vec2(Row(type).StartPosition()); }
  Vec2 Hidden(ResourceType type) { return Shown(type) + Vec2(UI::ResourcePanel::ResourceLine::kHiddenOffset, 0.0f); }
  int Punches(ResourceType type) { return engine::Tween::CountOf(Label(type).transform()); }

  /// A ground of tiles' layer (11) whose top is at `height`, `size` wide on x and z.
  engine::GameObject& MakeFloor(float height = 0.0f, float size = 20.0f, Vec3 centre = Vec3(0.0f)) {
    engine::GameObject& floor = Make("Floor");
    floor.SetLayer(Layers::kTile);
    floor.transform().SetPosition({centre.x, height, centre.z});
    auto& box = floor.AddComponent<engine::BoxCollider>();
    box.SetSize({size, 1.0f, size});
    box.SetCenter({0.0f, -0.5f, 0.0f});
    return floor;
  }

  /// The character as the game scene has it (motor, controller, animator, feedback, movement,
  /// landing), built inactive with its joystick's object inactive too. Activate to drop it in.
  CharacterParts MakeCharacter(bool withController = true) {
    CharacterParts c;
    engine::GameObject& stick = Make("Joystick");
    stick.SetActive(false);
    c.joystick = &stick.AddComponent<engine::Joystick>();
    c.object = &Make("Player");
    c.object->SetActive(false);
    c.motor = &c.object->AddComponent<engine::CharacterMotor>();
    c.motor->SetCapsuleDimensions(0.4f, 1.8f, 0.9f);
    c.motor->interpolate = false;
    if (withController) c.controller = &c.object->AddComponent<engine::CharacterController>();
    c.animator = &c.object->AddComponent<engine::Animator>();
    (void)c.animator->SetController(CharacterParameters());
    c.feedback = &c.object->AddComponent<kits::haptics::FeedbackPlayer>();
    c.feedback->SetPreset(kits::haptics::FeedbackPreset::Landing());
    c.moving = &c.object->AddComponent<UnitsBehaviour::Player::PlayerMoving>();
    c.moving->_joystick = c.joystick;
    c.effects = &c.object->AddComponent<UnitsBehaviour::Player::PlayerEffects>();
    c.effects->_joystick = &stick;
    return c;
  }

  /// Places the character (inactive or not) with its feet at `at` and activates it, as the level
  /// loader does at game start.
  void DropIn(CharacterParts& c, Vec3 at) {
    c.object->SetActive(true);
    c.motor->SetPosition(at, true);
  }

  static size_t Pulses(kits::haptics::HapticType type) { return kits::haptics::Haptics::Get().Count(type); }

  Tamsel::Scripts::Communicator* hub = nullptr;
  UnitsBehaviour::Player::BackPack* backPack = nullptr;
  // Indexed by the type's value (Iron 0, Stone 1, Wood 2).
  std::array<UI::ResourcePanel::ResourceLine*, 3> rows{};
};

}  // namespace playertest
