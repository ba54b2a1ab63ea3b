/*
 * Builds in code the objects a battle is made of: units with ragdoll, animation and weapons,
 * arrows, hit and splash bursts, a tower's fall and resource pieces. The public prefab functions
 * each pair a name with a builder that fills an empty root. AddBattle registers the templates,
 * loads the unit catalogue and sets up the physics layers; BuildUnit looks its record up in that
 * catalogue when it runs. Part names such as ArmR double as clip paths, so figure and clips must
 * agree on them. Animator controllers are shared between units of the same kind and attack time.
 */
#include "content/unit_templates.h"

#include <algorithm>
#include <map>
#include <string>

#include "content/battle_feedback.h"
#include "content/burst_effect.h"
#include "content/ground_contact.h"
#include "content/palette.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/motion/animator.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/ui/health_bar.h"
#include "engine/view/mesh_renderer.h"
#include "game/battle/archer.h"
#include "game/battle/arrow.h"
#include "game/battle/spearman.h"
#include "game/battle/test_animator_fix.h"
#include "game/battle/unit_catalogue.h"
#include "game/battle/unit_progress_bar.h"
#include "game/battle/warrior.h"

// Index:
//   1. parts: children, shapes, ragdoll parts
//   2. animation: the clips and the controller of each kind
//   3. the figure of a unit, by kind and side
//   4. arrow, effects, resource pieces
//   5. registration, catalogue, the scene's part

namespace content {

using engine::GameObject;
using engine::MeshRenderer;
using engine::PrimitiveShape;
using engine::Vec3;
using engine::Vec4;
using UnitsBehaviour::PlayerType;
using UnitsBehaviour::UnitType;

namespace {

// --- 1. Parts -------------------------------------------------------------------------------

GameObject& Child(GameObject& parent, const std::string& name, Vec3 localPosition = Vec3(0.0f)) {
  GameObject& child = parent.GetScene().CreateObject(name, &parent.transform());
  child.transform().SetLocalPosition(localPosition);
  child.SetLayer(parent.Layer());
  return child;
}

MeshRenderer& Look(GameObject& object, PrimitiveShape shape, Vec3 size, Vec4 color, Vec3 offset = Vec3(0.0f)) {
  auto& look = object.AddComponent<MeshRenderer>(shape, size, color);
  // Moves the drawn mesh and not the object, so a limb can hang below its pivot: an arm turns
  // about its shoulder while its capsule is drawn 0.24 lower.
  look.SetMeshOffset(offset);
  return look;
}

/// A visual piece without physics (it follows the part it sits on).
GameObject& Trim(GameObject& parent, const std::string& name, Vec3 at, PrimitiveShape shape, Vec3 size, Vec4 color,
                 Vec3 euler = Vec3(0.0f)) {
  GameObject& trim = Child(parent, name, at);
  trim.transform().SetLocalEulerAngles(euler);
  Look(trim, shape, size, color);
  return trim;
}

// The living unit's single body and the torso weigh this much; the head and each arm take 0.6 of
// it and each leg 0.8, so a whole ragdoll comes to 26.4.
constexpr float kPartMass = 6.0f;

/// A ragdoll part: a body (kinematic while the unit lives) held to `torso` at its own origin.
engine::Rigidbody& RagdollBody(GameObject& part, engine::Rigidbody* torso, Vec3 axis, float swing) {
  auto& body = part.AddComponent<engine::Rigidbody>();
  body.SetMass(kPartMass);
  body.SetAngularDrag(0.5f);
  // The torso comes with a null and gets no joint: it is the part the others are tied to, so it
  // must be built first.
  if (torso != nullptr) {
    auto& joint = part.AddComponent<engine::CharacterJoint>();
    joint.SetConnectedBody(torso);
    joint.SetAxis(axis);
    joint.SetLimits(20.0f, swing, swing);
  }
  return body;
}

// --- 2. Animation ---------------------------------------------------------------------------

engine::Curve Keys(std::initializer_list<std::pair<float, Vec3>> keys) {
  engine::Curve c;
  for (const auto& [t, v] : keys) c.keys.push_back({t, v});
  return c;
}

engine::PartCurves Turn(const std::string& path, std::initializer_list<std::pair<float, Vec3>> keys) {
  engine::PartCurves p;
  // The path must match the name BuildUnit gives a child of the root, such as ArmL. The position
  // curve stays empty, so only the angles are keyed.
  p.path = path;
  p.localEuler = Keys(keys);
  return p;
}

// Each looped clip's last key sits at its length and repeats the key at 0, so the seam doesn't
// jump. A new length means moving those keys too.
constexpr float kIdleLength = 1.2f;
constexpr float kWalkLength = 0.6f;

engine::AnimationClip IdleClip() {
  engine::AnimationClip clip{"Idle", kIdleLength, true, {}, {}};
  clip.parts.push_back(Turn("ArmL", {{0.0f, {0, 0, -4}}, {0.6f, {-6, 0, -7}}, {1.2f, {0, 0, -4}}}));
  clip.parts.push_back(Turn("ArmR", {{0.0f, {0, 0, 4}}, {0.6f, {-6, 0, 7}}, {1.2f, {0, 0, 4}}}));
  return clip;
}

engine::AnimationClip WalkClip() {
  engine::AnimationClip clip{"Walk", kWalkLength, true, {}, {}};
  // Opposite legs swing half a cycle apart and each arm goes against the leg on its own side: at 0
  // LegL is at 32 degrees and ArmL at -28.
  clip.parts.push_back(Turn("LegL", {{0.0f, {32, 0, 0}}, {0.3f, {-32, 0, 0}}, {0.6f, {32, 0, 0}}}));
  clip.parts.push_back(Turn("LegR", {{0.0f, {-32, 0, 0}}, {0.3f, {32, 0, 0}}, {0.6f, {-32, 0, 0}}}));
  clip.parts.push_back(Turn("ArmL", {{0.0f, {-28, 0, -4}}, {0.3f, {28, 0, -4}}, {0.6f, {-28, 0, -4}}}));
  clip.parts.push_back(Turn("ArmR", {{0.0f, {28, 0, 4}}, {0.3f, {-28, 0, 4}}, {0.6f, {28, 0, 4}}}));
  engine::PartCurves bob;
  bob.path = "Body";
  // Two rises a cycle, at 0.15 and 0.45, when the legs pass each other. The keys are whole
  // positions, not offsets, so 0.95 must stay equal to the height BuildUnit gives Body. Head, arms
  // and legs hang on the root, so only the torso and its trim bob.
  bob.localPosition = Keys({{0.0f, {0, 0.95f, 0}}, {0.15f, {0, 0.99f, 0}}, {0.3f, {0, 0.95f, 0}},
                            {0.45f, {0, 0.99f, 0}}, {0.6f, {0, 0.95f, 0}}});
  clip.parts.push_back(bob);
  return clip;
}

/// One attack cycle's clip; its AttackFromAnimation marks the moment the blow or the release lands.
engine::AnimationClip AttackClip(UnitType kind) {
  engine::AnimationClip clip;
  clip.name = "Attack";
  clip.loop = false;
  switch (kind) {
    case UnitType::Archer:
      clip.length = 0.8f;
      // Bow arm up and forward, the drawing hand back, the release, the arms down again.
      clip.parts.push_back(Turn("ArmL", {{0.0f, {0, 0, 0}}, {0.25f, {-90, 0, 0}}, {0.6f, {-90, 0, 0}}, {0.8f, {0, 0, 0}}}));
      clip.parts.push_back(Turn("ArmR", {{0.0f, {0, 0, 0}}, {0.25f, {-80, 0, 0}}, {0.45f, {-95, 0, 0}},
                                         {0.5f, {-70, 0, 0}}, {0.8f, {0, 0, 0}}}));
      // Falls as the drawing hand springs from -95 degrees at 0.45 to -70 at 0.5, while the bow
      // arm holds level until 0.6. Moving those keys means moving the event.
      clip.events.push_back({0.5f, "AttackFromAnimation"});
      break;
    case UnitType::Spearman:
      clip.length = 0.7f;
      // Draw back, thrust, recover.
      clip.parts.push_back(Turn("ArmR", {{0.0f, {0, 0, 0}}, {0.2f, {-55, 0, 0}}, {0.35f, {-95, 0, 0}}, {0.7f, {0, 0, 0}}}));
      clip.parts.push_back(Turn("Body", {{0.0f, {0, 0, 0}}, {0.2f, {-6, 0, 0}}, {0.35f, {12, 0, 0}}, {0.7f, {0, 0, 0}}}));
      clip.events.push_back({0.35f, "AttackFromAnimation"});
      break;
    default:
      clip.length = 0.7f;
      // Raise the sword high, strike down in front, recover.
      clip.parts.push_back(Turn("ArmR", {{0.0f, {0, 0, 0}}, {0.28f, {-160, 0, 0}}, {0.38f, {-60, 0, 0}}, {0.7f, {0, 0, 0}}}));
      clip.parts.push_back(Turn("Body", {{0.0f, {0, 0, 0}}, {0.28f, {-5, 0, 0}}, {0.38f, {10, 0, 0}}, {0.7f, {0, 0, 0}}}));
      clip.events.push_back({0.38f, "AttackFromAnimation"});
      break;
  }
  return clip;
}

/// The controller of a kind, shared by every unit of it. The attack state plays fast enough to
/// end well within one attack cycle, so each cycle re-enters it and hits once.
std::shared_ptr<const engine::AnimatorController> ControllerFor(UnitType kind, float attackTime) {
  // The attack time is part of the key because the attack state's speed is worked out from it: one
  // kind with two attack times needs two controllers. Entries stay for the life of the program.
  static std::map<std::pair<int, float>, std::shared_ptr<const engine::AnimatorController>> made;
  auto& slot = made[{static_cast<int>(kind), attackTime}];
  if (slot) return slot;
  auto c = std::make_shared<engine::AnimatorController>();
  c->name = std::string(UnitsBehaviour::UnitTypeName(kind)) + " controller";
  c->parameters = {{"Walk", engine::AnimatorParameterType::Bool, 0.0f}, {"Attack", engine::AnimatorParameterType::Bool, 0.0f}};
  engine::AnimationClip attack = AttackClip(kind);
  // The clip may fill 80 percent of the cycle. With an attack time of 0.5 that leaves 0.4, so the
  // archer's 0.8 clip plays at speed 2 and releases after 0.25 seconds; with 1.0 it fits and the
  // speed stays 1. A clip is sped up but not slowed down. The attack time must be above 0, as it
  // ends up in a divisor.
  const float fits = 0.8f * attackTime;
  const float speed = attack.length > fits ? attack.length / fits : 1.0f;
  c->states = {{"Idle", IdleClip(), 1.0f, ""}, {"Walk", WalkClip(), 1.0f, ""}, {"Attack", attack, speed, ""}};
  c->defaultState = "Idle";
  using engine::ConditionMode;
  // An empty source stands for any state, so an attack cuts in at once, with no blend. Leaving it
  // takes a cleared Attack and the end of the clip, which lets a started blow finish. Attack to
  // Walk is listed before Attack to Idle because the latter's condition holds for a walking unit
  // too; swapped, the walker could pass through Idle.
  c->transitions = {
      {"", "Attack", {{"Attack", ConditionMode::If, 0}}, false, 1.0f, 0.0f},
      {"Attack", "Walk", {{"Attack", ConditionMode::IfNot, 0}, {"Walk", ConditionMode::If, 0}}, true, 1.0f, 0.1f},
      {"Attack", "Idle", {{"Attack", ConditionMode::IfNot, 0}}, true, 1.0f, 0.1f},
      {"Idle", "Walk", {{"Walk", ConditionMode::If, 0}}, false, 1.0f, 0.1f},
      {"Walk", "Idle", {{"Walk", ConditionMode::IfNot, 0}}, false, 1.0f, 0.1f},
  };
  if (engine::Status s = c->Validate(); !s) engine::Log::Error("unit animator controller: ", s.ErrorMessage());
  slot = std::move(c);
  return slot;
}

// --- 3. The figure ----------------------------------------------------------------------------

struct Colors {
  Vec4 cloth, clothDark, trim;
};

Colors SideColors(PlayerType side) {
  if (side == PlayerType::Player) return {Palette::kPlayer, Palette::kPlayerDark, Palette::kSteel};
  return {Palette::kEnemy, Palette::kEnemyDark, Palette::kRockDark};
}

// Each kind reads by its outline from the play camera, high above: the warrior behind a broad
// shield with a sword, the spearman with a spear twice his height reaching far ahead, the
// archer with a tall curved bow and a quiver.
void BuildWeapon(UnitType kind, GameObject& armL, GameObject& armR, GameObject& torso, const Colors& colors,
                 UnitsBehaviour::Units::Archer* archer) {
  // The pieces in hand sit at y -0.46, where BuildUnit puts the Hand on each arm, and as children
  // of the arm they follow its attack clip. The arms' own z points ahead.
  switch (kind) {
    case UnitType::Warrior: {
      Trim(armR, "Sword", {0.0f, -0.46f, 0.4f}, PrimitiveShape::Box, {0.1f, 0.05f, 0.8f}, Palette::kSteel);
      Trim(armR, "Guard", {0.0f, -0.46f, 0.02f}, PrimitiveShape::Box, {0.28f, 0.07f, 0.07f}, Palette::kGold);
      GameObject& shield = Trim(armL, "Shield", {-0.1f, -0.3f, 0.06f}, PrimitiveShape::Cylinder, {0.7f, 0.06f, 0.7f},
                                colors.cloth, {0.0f, 0.0f, 90.0f});
      Trim(shield, "Rim", Vec3(0.0f), PrimitiveShape::Cylinder, {0.78f, 0.04f, 0.78f}, Palette::kSteel);
      Trim(shield, "Boss", {0.0f, -0.05f, 0.0f}, PrimitiveShape::Sphere, {0.18f, 0.1f, 0.18f}, Palette::kGold);
      Trim(torso, "Pauldrons", {0.0f, 0.24f, 0.0f}, PrimitiveShape::Box, {0.62f, 0.1f, 0.3f}, Palette::kSteel);
      break;
    }
    case UnitType::Spearman:
      // Turned to lie along z, the 2.3 long shaft centred at 0.55 runs from 0.6 behind the fist to
      // 1.7 ahead. The head's 0.4 long cone starts at 1.62, so the two overlap and show no gap.
      Trim(armR, "Shaft", {0.0f, -0.46f, 0.55f}, PrimitiveShape::Cylinder, {0.07f, 2.3f, 0.07f}, Palette::kTrunk,
           {90.0f, 0.0f, 0.0f});
      Trim(armR, "SpearHead", {0.0f, -0.46f, 1.82f}, PrimitiveShape::Cone, {0.2f, 0.4f, 0.2f}, Palette::kSteel,
           {90.0f, 0.0f, 0.0f});
      Trim(armR, "Pennon", {0.0f, -0.36f, 1.5f}, PrimitiveShape::Box, {0.03f, 0.16f, 0.26f}, colors.cloth);
      break;
    // The default is the archer here and in the choice of headgear, but the warrior in AttackClip
    // and in the choice of the unit component, so a new kind needs its own case in all four
    // switches.
    default: {
      // The bow: a curve of three staves in the plane across the archer, held out in front.
      GameObject& bow = Child(armL, "Bow", {0.0f, -0.46f, 0.16f});
      // Adds up with the arm: when the clip raises ArmL to -90 the bow is turned 180 degrees about
      // x, which brings the string, at +z in the bow, round to the archer's side.
      bow.transform().SetLocalEulerAngles({-90.0f, 0.0f, 0.0f});
      Trim(bow, "Grip", Vec3(0.0f), PrimitiveShape::Cylinder, {0.08f, 0.5f, 0.08f}, Palette::kTrunk, {0.0f, 0.0f, 90.0f});
      Trim(bow, "LimbL", {-0.42f, 0.0f, 0.14f}, PrimitiveShape::Cylinder, {0.07f, 0.48f, 0.07f}, Palette::kTrunk,
           {0.0f, -35.0f, 90.0f});
      Trim(bow, "LimbR", {0.42f, 0.0f, 0.14f}, PrimitiveShape::Cylinder, {0.07f, 0.48f, 0.07f}, Palette::kTrunk,
           {0.0f, 35.0f, 90.0f});
      Trim(bow, "String", {0.0f, 0.0f, 0.3f}, PrimitiveShape::Box, {1.3f, 0.02f, 0.02f}, Palette::kUiText);
      Trim(torso, "Quiver", {0.12f, 0.1f, -0.2f}, PrimitiveShape::Cylinder, {0.18f, 0.55f, 0.18f}, Palette::kEarth,
           {-20.0f, 0.0f, 0.0f});
      Trim(torso, "Fletching", {0.12f, 0.42f, -0.3f}, PrimitiveShape::Box, {0.16f, 0.12f, 0.16f}, Palette::kUiText,
           {-20.0f, 0.0f, 0.0f});
      GameObject& point = Child(armR, "ArrowSpawnPoint", {0.0f, -0.46f, 0.05f});
      if (archer != nullptr) {
        archer->_arrowSpawnPoint = &point;
        archer->_arrowPrefab = ArrowPrefab();
      }
      break;
    }
  }
}

void BuildUnit(GameObject& root, UnitType kind, PlayerType side) {
  ConfigureBattlePhysics();
  const auto info = UnitsBehaviour::UnitCatalogue::Find(kind);
  const Colors colors = SideColors(side);
  // Goes before the first Child call, which copies the parent's layer as it stands then; set
  // later, the parts made so far would keep the old one.
  root.SetLayer(kUnitLayer);

  // The living unit: one upright body on a capsule, pivot at the feet.
  auto& body = root.AddComponent<engine::Rigidbody>();
  body.SetMass(kPartMass);
  body.SetFreezeRotation(true);
  auto& capsule = root.AddComponent<engine::CapsuleCollider>();
  capsule.SetRadius(0.3f);
  capsule.SetHeight(1.6f);
  // Half the height as centre puts the capsule's bottom at y 0, the root's pivot. Its top at 1.6
  // just clears the head, which ends at 1.39 + 0.17 = 1.56.
  capsule.SetCenter({0.0f, 0.8f, 0.0f});
  // Feet that grip: a unit whose walk ends stops within a step or two, not metres on.
  root.AddComponent<GroundContact>().groundLayers = kFeetLayers;

  // The ragdoll: torso first (its box is the one that looks for water), then what hangs on it.
  GameObject& torso = Child(root, "Body", {0.0f, 0.95f, 0.0f});
  auto& torsoBox = torso.AddComponent<engine::BoxCollider>();
  torsoBox.SetSize({0.44f, 0.5f, 0.26f});
  auto& torsoBody = RagdollBody(torso, nullptr, {0, 1, 0}, 0.0f);
  Look(torso, PrimitiveShape::Box, {0.44f, 0.5f, 0.26f}, colors.cloth);
  Trim(torso, "Belt", {0.0f, -0.2f, 0.0f}, PrimitiveShape::Box, {0.46f, 0.07f, 0.28f}, Palette::kTrunk);

  // Head, arms and legs are children of the root and not of the torso: their clip paths stay
  // single names, and as a ragdoll they are held by joints alone.
  GameObject& head = Child(root, "Head", {0.0f, 1.39f, 0.0f});
  head.AddComponent<engine::SphereCollider>().SetRadius(0.17f);
  RagdollBody(head, &torsoBody, {0, 1, 0}, 30.0f).SetMass(kPartMass * 0.6f);
  // Lowers the joint from the head's centre to its bottom, so it bends at the neck. The lookup
  // finds a joint because RagdollBody adds one to a part that is given a torso.
  head.GetComponent<engine::CharacterJoint>()->SetAnchor({0.0f, -0.17f, 0.0f});
  Look(head, PrimitiveShape::Sphere, Vec3(0.34f), Palette::kSkin);
  switch (kind) {
    case UnitType::Warrior:
      Trim(head, "Helmet", {0.0f, 0.07f, 0.0f}, PrimitiveShape::Sphere, {0.38f, 0.26f, 0.38f}, Palette::kSteel);
      Trim(head, "Crest", {0.0f, 0.2f, 0.0f}, PrimitiveShape::Box, {0.05f, 0.1f, 0.3f}, colors.cloth);
      break;
    case UnitType::Spearman:
      Trim(head, "Helmet", {0.0f, 0.12f, 0.0f}, PrimitiveShape::Cone, {0.4f, 0.26f, 0.4f}, Palette::kSteel);
      break;
    default:
      Trim(head, "Hood", {0.0f, 0.08f, -0.02f}, PrimitiveShape::Sphere, {0.37f, 0.3f, 0.37f}, colors.clothDark);
      break;
  }

  GameObject* arms[2];
  for (int i = 0; i < 2; ++i) {
    const float x = i == 0 ? -0.3f : 0.3f;
    GameObject& arm = Child(root, i == 0 ? "ArmL" : "ArmR", {x, 1.15f, 0.0f});
    auto& c = arm.AddComponent<engine::CapsuleCollider>();
    c.SetRadius(0.07f);
    c.SetHeight(0.52f);
    c.SetCenter({0.0f, -0.24f, 0.0f});
    RagdollBody(arm, &torsoBody, {0, -1, 0}, 70.0f).SetMass(kPartMass * 0.6f);
    Look(arm, PrimitiveShape::Capsule, {0.14f, 0.52f, 0.14f}, colors.cloth, {0.0f, -0.24f, 0.0f});
    Trim(arm, "Hand", {0.0f, -0.46f, 0.0f}, PrimitiveShape::Sphere, Vec3(0.13f), Palette::kSkin);
    arms[i] = &arm;
  }
  for (int i = 0; i < 2; ++i) {
    const float x = i == 0 ? -0.12f : 0.12f;
    // The hip at 0.7 is the torso's lower edge, 0.95 - 0.25. The leg's box, centred 0.35 below it
    // and 0.68 long, ends at 0.01, just off the ground.
    GameObject& leg = Child(root, i == 0 ? "LegL" : "LegR", {x, 0.7f, 0.0f});
    auto& c = leg.AddComponent<engine::BoxCollider>();
    c.SetSize({0.16f, 0.68f, 0.18f});
    c.SetCenter({0.0f, -0.35f, 0.0f});
    RagdollBody(leg, &torsoBody, {0, -1, 0}, 45.0f).SetMass(kPartMass * 0.8f);
    Look(leg, PrimitiveShape::Box, {0.16f, 0.68f, 0.18f}, colors.clothDark, {0.0f, -0.35f, 0.0f});
    Trim(leg, "Boot", {0.0f, -0.63f, 0.04f}, PrimitiveShape::Box, {0.18f, 0.12f, 0.26f}, Palette::kTrunk);
  }

  GameObject& bar = Child(root, "HealthBar", {0.0f, 2.05f, 0.0f});
  auto& widget = bar.AddComponent<engine::HealthBar>();
  widget.SetSize({0.8f, 0.12f});
  widget.SetColors(side == PlayerType::Player ? Palette::kHealthFill : Palette::kHealthEnemyFill, Palette::kHealthBack);
  bar.AddComponent<UI::UnitProgressBar>();

  auto& animator = root.AddComponent<engine::Animator>();
  // Without a catalogue record there is no attack time to fit the clip to, and the animator stays
  // without a controller. ControllerFor has logged a bad controller already, so the status is
  // dropped.
  if (info) (void)animator.SetController(ControllerFor(kind, info->AttackTime));

  UnitsBehaviour::Units::Unit* unit = nullptr;
  UnitsBehaviour::Units::Archer* archer = nullptr;
  switch (kind) {
    case UnitType::Archer: unit = archer = &root.AddComponent<UnitsBehaviour::Units::Archer>(); break;
    case UnitType::Spearman: unit = &root.AddComponent<UnitsBehaviour::Units::Spearman>(); break;
    default: unit = &root.AddComponent<UnitsBehaviour::Units::Warrior>(); break;
  }
  unit->PlayerType = side;
  unit->_unitInfo = info;
  unit->_effectsOnHit = {HitEffectPrefab()};
  unit->_waterSplash = WaterSplashPrefab();
  root.AddComponent<UnitsBehaviour::Units::TestAnimatorFix>();
  root.AddComponent<HitFlash>();
  BuildWeapon(kind, *arms[0], *arms[1], torso, colors, archer);
}

// --- 4. Arrow, effects, pieces ------------------------------------------------------------------

// The arrow is authored at a hundred times its size (the archer scales it down in the hand); its
// model lies along its own y axis with the head toward -y.
void BuildArrow(GameObject& root) {
  root.transform().SetLocalScale(Vec3(100.0f));
  auto& arrow = root.AddComponent<Weapons::Arrow>();
  arrow._step = 0.1f;
  // Undoes the root's scale of 100, so the sizes below read as plain units: 0.85 * 0.01 * 100
  // makes a shaft 0.85 long.
  constexpr float u = 0.01f;
  // Thicker than life, so it reads as an arrow in flight from high above: a pale shaft, a dark
  // broad head and white fletching in two crossed vanes.
  Trim(root, "Shaft", Vec3(0.0f), PrimitiveShape::Cylinder, {0.07f * u, 0.85f * u, 0.07f * u}, Palette::kSand);
  Trim(root, "Head", {0.0f, -0.5f * u, 0.0f}, PrimitiveShape::Cone, {0.2f * u, 0.26f * u, 0.2f * u}, Palette::kRockDark,
       {180.0f, 0.0f, 0.0f});
  Trim(root, "Vanes", {0.0f, 0.34f * u, 0.0f}, PrimitiveShape::Box, {0.24f * u, 0.2f * u, 0.02f * u}, Palette::kUiText);
  Trim(root, "VanesCross", {0.0f, 0.34f * u, 0.0f}, PrimitiveShape::Box, {0.02f * u, 0.2f * u, 0.24f * u},
       Palette::kUiText);
}

void AddPieces(GameObject& root, BurstEffect& burst, int count, float size, float reach, float lift,
               const Vec4* colors, int colorCount, bool alongMinusZ) {
  for (int i = 0; i < count; ++i) {
    const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
    GameObject& piece = Child(root, "Piece" + std::to_string(i));
    auto& look = Look(piece, PrimitiveShape::Sphere, Vec3(size), colors[i % colorCount]);
    look.SetSurface(engine::SurfaceStyle::Unlit);
    look.SetCastShadows(false);
    // The ring is laid out in x and y first. Standing, a hit's second piece at 60 degrees has the
    // spread (0.225, 0.39) and travels (0.225, 0.445, 0.39): y becomes depth, and half of it tilts
    // the ring. Lying down, the spread is kept and the lift goes to -z.
    const Vec3 spread{std::cos(angle) * reach, std::sin(angle) * reach, 0.0f};
    // A splash is made lying down (rotated 90 degrees about x when shown): its -z is up.
    const Vec3 travel = alongMinusZ ? Vec3(spread.x, spread.y, -lift) : Vec3(spread.x, lift + spread.y * 0.5f, spread.y);
    burst.pieces.push_back({&piece, travel});
  }
}

void BuildHitEffect(GameObject& root) {
  auto& burst = root.AddComponent<BurstEffect>();
  burst.duration = 0.35f;
  const Vec4 colors[] = {engine::Rgb(0xfff3b0), Palette::kGold, engine::Rgb(0xffffff)};
  AddPieces(root, burst, 6, 0.14f, 0.45f, 0.25f, colors, 3, false);
}

void BuildWaterSplash(GameObject& root) {
  auto& burst = root.AddComponent<BurstEffect>();
  burst.duration = 0.6f;
  const Vec4 colors[] = {engine::Rgb(0xe6f7ff), Palette::kWater};
  AddPieces(root, burst, 8, 0.16f, 0.6f, 0.7f, colors, 2, true);
  GameObject& ring = Child(root, "Ring");
  auto& look = Look(ring, PrimitiveShape::Cylinder, {0.5f, 0.02f, 0.5f}, engine::Rgb(0xe6f7ff, 0.8f));
  look.SetSurface(engine::SurfaceStyle::Unlit);
  look.SetCastShadows(false);
  // Stands the disc's axis along z, since the whole splash is laid down when shown; the two turns
  // together leave the ring flat on the water.
  ring.transform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
  burst.pieces.push_back({&ring, Vec3(0.0f)});
}

// A tower's fall: chunks of its stone thrown out and up, and a cloud of dust rolling out from
// its foot.
void BuildTowerFall(GameObject& root) {
  GameObject& stones = Child(root, "Stones", {0.0f, 1.5f, 0.0f});
  auto& burst = stones.AddComponent<BurstEffect>();
  burst.duration = 1.1f;
  constexpr int kStones = 14;
  for (int i = 0; i < kStones; ++i) {
    // Remainders of i stand in for chance, so every tower's stones are laid out alike. Stone 5
    // gets the size 0.36 + 0.1 = 0.46, starts at height 0, and travels 2.2 + 1.0 = 3.2 outwards
    // and 1.2 + 0.6 = 1.8 up.
    const float angle = 6.2831853f * static_cast<float>(i) / kStones + 0.3f * static_cast<float>(i % 3);
    const float size = 0.36f + 0.1f * static_cast<float>(i % 4);
    GameObject& stone = Child(stones, "Stone" + std::to_string(i), {0.0f, 0.4f * static_cast<float>(i % 5), 0.0f});
    stone.transform().SetLocalEulerAngles({23.0f * static_cast<float>(i), 41.0f * static_cast<float>(i), 0.0f});
    Look(stone, PrimitiveShape::Box, Vec3(size), i % 2 == 0 ? Palette::kTowerStone : Palette::kTowerStoneDark);
    const float reach = 2.2f + 0.5f * static_cast<float>(i % 3);
    burst.pieces.push_back({&stone, {std::cos(angle) * reach, 1.2f + 0.6f * static_cast<float>(i % 4), std::sin(angle) * reach}});
  }
  GameObject& dust = Child(root, "Dust", {0.0f, 0.3f, 0.0f});
  auto& cloud = dust.AddComponent<DustCloud>();
  cloud.duration = 1.8f;
  cloud.growth = 2.6f;
  cloud.rise = 1.4f;
  constexpr int kPuffs = 7;
  for (int i = 0; i < kPuffs; ++i) {
    const float angle = 6.2831853f * static_cast<float>(i) / kPuffs;
    // Unlike a burst's pieces, the puffs are not listed on the component: being children of Dust
    // is their only tie to the cloud.
    GameObject& puff = Child(dust, "Puff" + std::to_string(i), {std::cos(angle) * 0.9f, 0.2f * static_cast<float>(i % 2), std::sin(angle) * 0.9f});
    auto& look = Look(puff, PrimitiveShape::Sphere, Vec3(1.4f), Palette::kDust);
    look.SetCastShadows(false);
  }
}

void BuildResourcePiece(GameObject& root, ResourceBehaviour::ResourceType type) {
  switch (type) {
    case ResourceBehaviour::ResourceType::Iron:
      Look(root, PrimitiveShape::Box, Vec3(0.28f), Palette::kIronResource).SetDetailColor(Palette::kRockDark);
      break;
    case ResourceBehaviour::ResourceType::Stone:
      Look(root, PrimitiveShape::Sphere, {0.34f, 0.28f, 0.32f}, Palette::kStoneResource);
      break;
    case ResourceBehaviour::ResourceType::Wood:
      Look(root, PrimitiveShape::Cylinder, {0.16f, 0.42f, 0.16f}, Palette::kWoodResource).SetMeshRotation(
          engine::Euler(0.0f, 0.0f, 90.0f));
      break;
  }
}

// The library finds templates by name, so the side is part of it and a kind's two versions stay
// apart.
std::string UnitTemplateName(UnitType kind, PlayerType side) {
  return std::string(UnitsBehaviour::UnitTypeName(kind)) + (side == PlayerType::Player ? " Player" : " Enemy");
}

}  // namespace

engine::Prefab UnitPrefab(UnitType kind, PlayerType side) {
  // Kind and side are captured by value because the builder outlives this call.
  return engine::Prefab(UnitTemplateName(kind, side), [kind, side](GameObject& root) { BuildUnit(root, kind, side); });
}
engine::Prefab ArrowPrefab() { return engine::Prefab("Arrow", BuildArrow); }
engine::Prefab HitEffectPrefab() { return engine::Prefab("Effect Hit", BuildHitEffect); }
engine::Prefab WaterSplashPrefab() { return engine::Prefab("Effect Splash", BuildWaterSplash); }
engine::Prefab TowerFallPrefab() { return engine::Prefab("Effect TowerFall", BuildTowerFall); }
engine::Prefab ResourcePiecePrefab(ResourceBehaviour::ResourceType type) {
  return engine::Prefab(std::string("ResourcePiece ") + ResourceBehaviour::ResourceName(type),
                        [type](GameObject& root) { BuildResourcePiece(root, type); });
}

// --- 5. Registration, catalogue, scene --------------------------------------------------------

void RegisterBattleTemplates() {
  for (UnitType kind : {UnitType::Archer, UnitType::Warrior, UnitType::Spearman})
    for (PlayerType side : {PlayerType::Player, PlayerType::Enemy}) engine::PrefabLibrary::Register(UnitPrefab(kind, side));
  engine::PrefabLibrary::Register(ArrowPrefab());
  engine::PrefabLibrary::Register(HitEffectPrefab());
  engine::PrefabLibrary::Register(WaterSplashPrefab());
  for (auto type : {ResourceBehaviour::ResourceType::Iron, ResourceBehaviour::ResourceType::Stone,
                    ResourceBehaviour::ResourceType::Wood})
    engine::PrefabLibrary::Register(ResourcePiecePrefab(type));
}

void ConfigureBattlePhysics() {
  // The dead no longer block the living. The check skips setting the rule again, as this runs for
  // each unit built.
  if (!engine::Physics::GetIgnoreLayerCollision(kDeadUnitLayer, kUnitLayer))
    engine::Physics::IgnoreLayerCollision(kDeadUnitLayer, kUnitLayer);
  // Every living unit's feet ask for the ground below them every step.
  engine::Physics::IndexLayers(kFeetLayers);
}

const std::vector<std::shared_ptr<const UnitsBehaviour::UnitInfo>>& UnitRecords() {
  // The arrow stands for the whole set, since RegisterBattleTemplates registers all of it in one
  // go. A caller that comes before AddBattle thus still finds the templates.
  if (!engine::PrefabLibrary::Has("Arrow")) RegisterBattleTemplates();
  return UnitsBehaviour::UnitCatalogue::All();
}

bool AddBattle(engine::Scene&) {
  RegisterBattleTemplates();
  // A failed load ends the game: it is logged, a quit is requested and false tells the caller so.
  // By then the templates are registered, but this call has not set up the physics layers.
  if (engine::Status s = UnitsBehaviour::UnitCatalogue::Load(); !s) {
    engine::Log::Error(s.ErrorMessage());
    engine::Runtime::Current().RequestQuit();
    return false;
  }
  ConfigureBattlePhysics();
  return true;
}

}  // namespace content
