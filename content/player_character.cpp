/*
 * Fits out a player character in two halves: an animator controller, built on the first call and
 * shared from then on, and the objects and components attached to a given character. They meet in
 * names: the clips address "Body", "ArmR" and "ArmL" as strings, so the arms must be created under
 * exactly those names and the body must come with the character. Components are wired by setting
 * their fields straight after adding them, which relies on the character being inactive so that
 * they do not start with unset fields. The chop clip drives mining through two timed events.
 */
#include "content/player_character.h"

#include <string>

#include "content/palette.h"
#include "content/resource_templates.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/joystick.h"
#include "engine/motion/animator.h"
#include "engine/physics/character_controller.h"
#include "engine/view/mesh_renderer.h"
#include "game/player/mining.h"
#include "game/player/player_effects.h"
#include "game/player/player_moving.h"
#include "game/shop/buying_processor.h"
#include "kits/haptics/feedback_player.h"

namespace content {

using engine::AnimationClip;
using engine::AnimatorCondition;
using engine::AnimatorParameterType;
using engine::AnimatorTransition;
using engine::ConditionMode;
using engine::GameObject;
using engine::Keyframe;
using engine::PartCurves;
using engine::PrimitiveShape;
using engine::Vec3;

namespace {

// Walking on 2-unit tiles: a tile in under half a second, full speed almost at once, a quick
// drop onto the level.
constexpr float kWalkSpeed = 4.5f;
constexpr float kWalkAcceleration = 35.0f;
constexpr float kAirSpeed = 3.0f;
constexpr float kAirAcceleration = 10.0f;
constexpr float kGravity = -30.0f;
constexpr float kTurnSpeed = 900.0f;

// The reach: a sphere in front of the chest that meets a resource point's body as soon as the
// character walks up to it, or stands on the next tile facing it.
constexpr Vec3 kMiningPoint{0.0f, 0.5f, 0.75f};
constexpr float kReach = 0.9f;
// Where the pieces of a purchase leave the character.
constexpr Vec3 kPiecesSpawnPoint{0.0f, 1.2f, 0.3f};

constexpr Vec3 kShoulderR{0.42f, 1.25f, 0.0f};
constexpr Vec3 kShoulderL{-0.42f, 1.25f, 0.0f};
// Arm mesh, hand and tools are all placed from this, so changing it moves them together.
constexpr float kArmLength = 0.6f;  // shoulder to hand

// The path names a child object of the character, and the angles are in degrees, one Euler triple
// per key.
PartCurves Turn(const std::string& path, std::initializer_list<Keyframe> keys) {
  PartCurves curves;
  curves.path = path;
  curves.localEuler.keys = keys;
  return curves;
}

PartCurves Position(const std::string& path, std::initializer_list<Keyframe> keys) {
  PartCurves curves;
  curves.path = path;
  curves.localPosition.keys = keys;
  return curves;
}

// Each clip loops, so its first and last keys hold the same pose; a difference would show as a
// jump at the wrap.
AnimationClip Clip(std::string name, float length, std::vector<PartCurves> parts) {
  AnimationClip clip;
  clip.name = std::move(name);
  clip.length = length;
  clip.loop = true;
  clip.parts = std::move(parts);
  return clip;
}

AnimatorTransition Transition(std::string from, std::string to, AnimatorCondition condition, float duration) {
  AnimatorTransition t;
  t.from = std::move(from);
  t.to = std::move(to);
  t.conditions = {std::move(condition)};
  t.duration = duration;
  return t;
}

GameObject& Piece(GameObject& parent, const std::string& name, Vec3 at, PrimitiveShape shape, Vec3 size,
                  engine::Vec4 color) {
  GameObject& piece = parent.GetScene().CreateObject(name, &parent.transform());
  piece.transform().SetLocalPosition(at);
  piece.AddComponent<engine::MeshRenderer>(shape, size, color);
  return piece;
}

// An arm hanging from its shoulder: its object is the shoulder joint the clips turn.
GameObject& Arm(GameObject& player, const std::string& name, Vec3 shoulder) {
  GameObject& arm = player.GetScene().CreateObject(name, &player.transform());
  arm.transform().SetLocalPosition(shoulder);
  // The mesh is shifted down by half the arm's length so the object's origin stays at the shoulder
  // and turning it swings the whole arm. Being 0.1 longer than the arm, it reaches from 0.05 above
  // the shoulder to 0.05 past the hand's centre.
  arm.AddComponent<engine::MeshRenderer>(PrimitiveShape::Capsule, Vec3(0.2f, kArmLength + 0.1f, 0.2f), Palette::kPlayerDark)
      .SetMeshOffset({0.0f, -kArmLength * 0.5f, 0.0f});
  Piece(arm, "Hand", {0.0f, -kArmLength, 0.0f}, PrimitiveShape::Sphere, Vec3(0.18f), Palette::kSkin);
  return arm;
}

// A tool in the right hand: the handle points ahead of the hand, the head at its end leads the
// swing.
GameObject& Tool(GameObject& arm, const std::string& name, bool axe) {
  GameObject& tool = arm.GetScene().CreateObject(name, &arm.transform());
  tool.transform().SetLocalPosition({0.0f, -kArmLength, 0.0f});
  auto& handle = tool.AddComponent<engine::MeshRenderer>(PrimitiveShape::Cylinder, Vec3(0.06f, 0.7f, 0.06f), Palette::kTrunk);
  handle.SetMeshOffset({0.0f, 0.0f, 0.3f});
  // The cylinder stands along y, so a quarter turn about x lays it along z; shifted by 0.3, its
  // 0.7 length runs from -0.05 to 0.65, which puts the blade and the pick near its far end.
  handle.SetMeshRotation(engine::Euler(90.0f, 0.0f, 0.0f));
  if (axe)
    Piece(tool, "Blade", {0.0f, -0.1f, 0.58f}, PrimitiveShape::Box, {0.05f, 0.26f, 0.2f}, Palette::kSteel);
  else
    Piece(tool, "Pick", {0.0f, 0.0f, 0.62f}, PrimitiveShape::Box, {0.07f, 0.55f, 0.08f}, Palette::kSteel);
  tool.SetActive(false);  // shown while mining
  return tool;
}

}  // namespace

std::shared_ptr<const engine::AnimatorController> CharacterAnimator() {
  static const std::shared_ptr<const engine::AnimatorController> controller = [] {
    auto c = std::make_shared<engine::AnimatorController>();
    c->name = "Character";
    // Falling starts as true, matching the default state Fall, so the character holds that pose
    // until the flag is cleared.
    c->parameters = {{"Speed", AnimatorParameterType::Float, 0.0f},
                     {"Falling", AnimatorParameterType::Bool, 1.0f},
                     {"Chop", AnimatorParameterType::Bool, 0.0f}};
    c->states.push_back({"Fall",
                         Clip("Fall", 0.6f,
                              {Turn("ArmR", {{0.0f, {0, 0, 140}}, {0.3f, {0, 0, 160}}, {0.6f, {0, 0, 140}}}),
                               Turn("ArmL", {{0.0f, {0, 0, -140}}, {0.3f, {0, 0, -160}}, {0.6f, {0, 0, -140}}})}),
                         1.0f, ""});
    c->states.push_back({"Idle",
                         Clip("Idle", 1.6f,
                              {Position("Body", {{0.0f, {0, 0, 0}}, {0.8f, {0, 0.025f, 0}}, {1.6f, {0, 0, 0}}}),
                               Turn("ArmR", {{0.0f, {0, 0, 6}}, {0.8f, {0, 0, 9}}, {1.6f, {0, 0, 6}}}),
                               Turn("ArmL", {{0.0f, {0, 0, -6}}, {0.8f, {0, 0, -9}}, {1.6f, {0, 0, -6}}})}),
                         1.0f, ""});
    // The arms swing in opposition once per 0.5 seconds while the body rises twice, at 0.125 and
    // 0.375, and is down whenever the arms are at their extremes.
    c->states.push_back(
        {"Run",
         Clip("Run", 0.5f,
              {Position("Body", {{0.0f, {0, 0, 0}}, {0.125f, {0, 0.06f, 0}}, {0.25f, {0, 0, 0}}, {0.375f, {0, 0.06f, 0}}, {0.5f, {0, 0, 0}}}),
               Turn("ArmR", {{0.0f, {40, 0, 6}}, {0.25f, {-40, 0, 6}}, {0.5f, {40, 0, 6}}}),
               Turn("ArmL", {{0.0f, {-40, 0, -6}}, {0.25f, {40, 0, -6}}, {0.5f, {-40, 0, -6}}})}),
         1.0f, ""});
    AnimationClip chop = Clip("Chop", kChopLength,
                              {Turn("ArmR", {{0.0f, {-165, 0, 0}}, {kChopImpact, {-45, 0, 0}}, {kChopLength, {-165, 0, 0}}}),
                               Turn("ArmL", {{0.0f, {-20, 0, -8}}, {kChopLength, {-20, 0, -8}}})});
    // The hit falls on the key that ends the right arm's downstroke, and the tool is disarmed 0.1
    // seconds before the loop starts over. Both times must stay within the clip's length.
    chop.events = {{kChopImpact, "HitResource"}, {kChopEnd, "DisarmTool"}};
    c->states.push_back({"Chop", chop, 1.0f, ""});
    c->defaultState = "Fall";
    // Idle is the hub: landing and finishing a chop both go through it, so a character still
    // moving enters Run from Idle. At a Speed of exactly 0.3 neither comparison holds and the
    // current state stays.
    c->transitions = {
        Transition("", "Fall", {"Falling", ConditionMode::If, 0.0f}, 0.1f),
        Transition("Fall", "Idle", {"Falling", ConditionMode::IfNot, 0.0f}, 0.15f),
        Transition("Idle", "Chop", {"Chop", ConditionMode::If, 0.0f}, 0.1f),
        Transition("Run", "Chop", {"Chop", ConditionMode::If, 0.0f}, 0.1f),
        Transition("Chop", "Idle", {"Chop", ConditionMode::IfNot, 0.0f}, 0.15f),
        Transition("Idle", "Run", {"Speed", ConditionMode::Greater, 0.3f}, 0.1f),
        Transition("Run", "Idle", {"Speed", ConditionMode::Less, 0.3f}, 0.15f),
    };
    return c;
  }();
  return controller;
}

void AddPlayerParts(engine::Scene& scene, GameObject& player) {
  SetUpPieceCollisions();

  // Without a controller the tuning is skipped and the rest is still built.
  if (auto* controller = player.GetComponent<engine::CharacterController>()) {
    controller->maxStableMoveSpeed = kWalkSpeed;
    controller->stableMovementAcceleration = kWalkAcceleration;
    controller->maxAirMoveSpeed = kAirSpeed;
    controller->airAcceleration = kAirAcceleration;
    controller->gravity = {0.0f, kGravity, 0.0f};
    controller->turnSpeed = kTurnSpeed;
  }

  GameObject& armR = Arm(player, "ArmR", kShoulderR);
  Arm(player, "ArmL", kShoulderL);
  GameObject& pickaxe = Tool(armR, "Pickaxe", false);
  GameObject& axe = Tool(armR, "Axe", true);
  // A child of the character, so the reach turns with it.
  GameObject& reach = scene.CreateObject("MiningPoint", &player.transform());
  reach.transform().SetLocalPosition(kMiningPoint);
  engine::Transform* head = player.transform().Find("Head");

  GameObject& stick = scene.CreateObject("Joystick");
  stick.SetActive(false);  // appears once the character has landed
  auto& joystick = stick.AddComponent<engine::Joystick>();

  auto& animator = player.AddComponent<engine::Animator>();
  // A rejected controller is logged and building goes on, leaving the other parts in place.
  if (auto status = animator.SetController(CharacterAnimator()); !status)
    engine::Log::Error("the character's animator: ", status.ErrorMessage());
  player.AddComponent<kits::haptics::FeedbackPlayer>().SetPreset(kits::haptics::FeedbackPreset::Landing());

  player.AddComponent<UnitsBehaviour::Player::PlayerMoving>()._joystick = &joystick;
  // PlayerMoving gets the joystick component, PlayerEffects the object that holds it.
  player.AddComponent<UnitsBehaviour::Player::PlayerEffects>()._joystick = &stick;
  auto& mining = player.AddComponent<UnitsBehaviour::Player::Mining>();
  mining._pickaxe = &pickaxe;
  mining._axe = &axe;
  // A character without a "Head" child falls back to its own object, so the field is never null.
  mining._head = head != nullptr ? &head->gameObject() : &player;
  mining._miningPoint = &reach;
  mining._sphereSize = kReach;

  // What a purchase pays flies out of the chest; a shop zone knows the character by this.
  GameObject& chest = scene.CreateObject("PiecesSpawnPoint", &player.transform());
  chest.transform().SetLocalPosition(kPiecesSpawnPoint);
  player.AddComponent<Shop::BuyingProcessor>()._spawnPoint = &chest;
}

}  // namespace content
