/*
 * Builds the fixed part of the game scene in code and wires it together through the components'
 * public fields. AddLevelLoader turns level files into prefabs on an inactive loader object.
 * AddLevelSurroundings takes such a loader and stores the character and cameras in it, so it can
 * run only after the first has succeeded. Within it the order matters too: the character comes
 * before the cameras that follow it, and the cameras before the components that refer to them.
 */
#include "content/level_scene.h"

#include "content/camera_rig.h"
#include "content/level_templates.h"
#include "content/palette.h"
#include "content/player_character.h"
#include "engine/core/data.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/character_motor.h"
#include "engine/view/camera.h"
#include "engine/view/camera_brain.h"
#include "engine/view/mesh_renderer.h"
#include "engine/view/render_settings.h"
#include "engine/view/virtual_camera.h"
#include "game/battle/unit_spawner.h"
#include "game/level/build_manager.h"
#include "game/level/level_file.h"
#include "game/level/level_loader.h"
#include "game/level/water.h"
#include "game/shop/camera_changer.h"

namespace content {

using engine::GameObject;
using engine::Vec3;

GameObject* AddLevelLoader(engine::Scene& scene, const std::filesystem::path& singleLevel) {
  // A Result must hold something from the start; each of the three branches below replaces this
  // error.
  engine::Result<std::vector<LevelControl::LevelFile>> levels = engine::Error{""};
  if (singleLevel.empty()) {
    levels = LevelControl::LoadLevelList(engine::Data::PathOf("levels/levels.txt"));
  } else if (auto level = LevelControl::LoadLevel(singleLevel)) {
    level.Value().isTutorial = false;  // alone, it is always the level to play
    levels = std::vector<LevelControl::LevelFile>{std::move(level.Value())};
  } else {
    levels = engine::Error{level.ErrorMessage()};
  }
  // Tested before any object is created, so a failed read leaves the scene as it was. The caller
  // must handle the null.
  if (!levels) {
    engine::Log::Error(levels.ErrorMessage());
    engine::Runtime::Current().RequestQuit();
    return nullptr;
  }
  GameObject& object = scene.CreateObject("LevelLoader");
  // Precedes the components, so the loader doesn't wake before its fields are filled below.
  object.SetActive(false);
  object.AddComponent<BattleBehaviour::UnitSpawner>();
  auto& loader = object.AddComponent<LevelControl::LevelLoader>();
  loader._singleLevel = !singleLevel.empty();
  // Nothing is built here. LevelPrefab captures its own copy of the file, so the prefabs outlive
  // the local list.
  for (const LevelControl::LevelFile& level : levels.Value())
    loader.Levels.push_back(LevelControl::LevelTemplate{LevelPrefab(level), level.isTutorial});
  loader._enemyTower = EnemyTowerPrefab();
  object.AddComponent<BuildManager>();
  return &object;
}

namespace {

// Each pitch is used twice below, for the camera's rotation and for its follow offset. The two
// must agree, or the view would miss the intended spot ahead of the character.
constexpr float kStandardPitch = 52.0f;
constexpr float kHighPitch = 60.0f;

// The callers pass four different priorities: level 3, drop 2, standard 1, high 0. Keep them
// distinct, so that no two cameras tie. The field of view is a default, which HighCamera
// overrides.
engine::VirtualCamera& AddVirtualCamera(engine::Scene& scene, const char* name, int priority, Vec3 pitchYawRoll) {
  GameObject& object = scene.CreateObject(name);
  object.transform().SetEulerAngles(pitchYawRoll);
  auto& camera = object.AddComponent<engine::VirtualCamera>();
  camera.SetPriority(priority);
  camera.SetFieldOfView(50.0f);
  return camera;
}

GameObject& AddCharacter(engine::Scene& scene) {
  GameObject& player = scene.CreateObject("Player");
  player.SetActive(false);  // the level loader drops it in at game start
  auto& motor = player.AddComponent<engine::CharacterMotor>();
  // The offset 0.9 is half the height 1.8, which puts the capsule's bottom at the object's origin.
  // The body mesh, 1.5 high and raised by 0.75, stands on the same point.
  motor.SetCapsuleDimensions(0.4f, 1.8f, 0.9f);
  player.AddComponent<engine::CharacterController>();
  GameObject& body = scene.CreateObject("Body", &player.transform());
  body.AddComponent<engine::MeshRenderer>(engine::PrimitiveShape::Capsule, Vec3(0.8f, 1.5f, 0.8f), Palette::kPlayer)
      .SetMeshOffset({0.0f, 0.75f, 0.0f});
  GameObject& head = scene.CreateObject("Head", &player.transform());
  head.transform().SetLocalPosition({0.0f, 1.65f, 0.0f});
  head.AddComponent<engine::MeshRenderer>(engine::PrimitiveShape::Sphere, Vec3(0.55f), Palette::kSkin);
  AddPlayerParts(scene, player);
  return player;
}

}  // namespace

void AddLevelSurroundings(engine::Scene& scene, LevelControl::LevelLoader& loader) {
  // The open sea around and between the levels: what falls in drowns.
  GameObject& sea = scene.CreateObject("Sea");
  sea.SetLayer(kWaterLayer);
  sea.transform().SetPosition({0.0f, kSeaLevel, 0.0f});
  auto& seaBody = sea.AddComponent<engine::BoxCollider>();
  seaBody.SetSize({400.0f, 1.0f, 400.0f});
  // Half the box's height downward, so the top face lies exactly at kSeaLevel, level with the
  // water tiles' boxes.
  seaBody.SetCenter({0.0f, -0.5f, 0.0f});
  sea.AddComponent<Water>();
  auto& seaLook = sea.AddComponent<engine::MeshRenderer>(engine::PrimitiveShape::Plane, Vec3(400.0f, 1.0f, 400.0f),
                                                         Palette::kWater, engine::SurfaceStyle::Water);
  seaLook.SetDetailColor(Palette::kWaterDeep);
  seaLook.SetCastShadows(false);

  GameObject& main = scene.CreateObject("Main Camera");
  main.SetTag(std::string(engine::Camera::kMainCameraTag));
  main.AddComponent<engine::Camera>().SetClipPlanes(0.3f, 300.0f);
  main.AddComponent<engine::CameraBrain>();

  // Made before the cameras, as two of them follow its transform and the drop rig holds a handle
  // to it.
  GameObject& player = AddCharacter(scene);
  loader._player = &player;
  loader._levelCamera = &AddVirtualCamera(scene, "LevelCamera", 3, {76.0f, 0.0f, 0.0f});
  // Both play cameras look at the lane ahead of the character (see camera_rig.h).
  auto& standard = AddVirtualCamera(scene, "StandartCamera", 1, {kStandardPitch, 0.0f, 0.0f});
  standard.SetFollow(&player.transform());
  standard.SetFollowOffset(LookAheadOffset(13.0f, kStandardPitch, 5.0f));
  loader._standartCamera = &standard;
  auto& high = AddVirtualCamera(scene, "HighCamera", 0, {kHighPitch, 0.0f, 0.0f});
  high.SetFollow(&player.transform());
  high.SetFollowOffset(LookAheadOffset(26.0f, kHighPitch, 4.5f));
  high.SetFieldOfView(56.0f);
  loader._highCamera = &high;
  auto& drop = AddVirtualCamera(scene, "DropCamera", 2, {0.0f, 0.0f, 0.0f});
  auto& dropRig = drop.gameObject().AddComponent<DropCamera>();
  // Reads the field filled above, so LevelCamera has to be created and stored in the loader first.
  dropRig._overview = loader._levelCamera;
  dropRig._player = &player;
  dropRig._mainCamera = &main;

  // Near a shop the view rises and the fog recedes; away from shops it rests at FogStart.
  auto& changer = player.AddComponent<Shop::CameraChanger>();
  changer._standart = &standard;
  changer._hight = &high;
  // A light haze toward the horizon: the far side of the enemy level fades at the resting end
  // distance and clears when the view rises at a shop.
  auto& fog = engine::RenderSettings::Get();
  fog.SetFog(true);
  fog.SetFogColor(Palette::kSkyHorizon);
  fog.SetFogStartDistance(36.0f);
  // Taken from the changer's constant, so the first frame already has the distance the changer
  // rests at; a separate number here could drift from it. Despite its name, the constant serves as
  // the fog's end distance.
  fog.SetFogEndDistance(Shop::CameraChanger::FogStart);
}

}  // namespace content
