/*
 * Builds the current level with the following one behind it as the enemy's side, joins the two
 * with bridges, and reacts to the game's events. CreateLevel clears the last build, places both
 * copies and sinks their tower tiles, then leaves the bridges to a coroutine that runs after a
 * physics step. The event handlers raise or sink the towers, switch cameras, and place or remove
 * the player. They share the handles to the two levels, which read null once a level is destroyed.
 * Tower moves are relative to the current height, so the order of hiding and showing matters.
 */
#include "game/level/level_loader.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/motion/tween.h"
#include "engine/physics/character_motor.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/view/virtual_camera.h"
#include "framework/flow/communicator.h"
#include "framework/flow/level_info_container.h"
#include "game/battle/shop_tower.h"
#include "game/battle/unit_spawner.h"
#include "game/level/level.h"
#include "game/level/tile.h"
#include "game/physics_layers.h"

namespace LevelControl {

using BattleBehaviour::ShopTower;
using engine::Vec3;
using Tamsel::Scripts::Communicator;
using Tamsel::Scripts::LevelInfoContainer;

namespace {
constexpr int kTileLayerMask = Layers::kTileMask;
}

void LevelLoader::Awake() {
  // Looked up on the loader's own object. It may be absent, so each use tests the handle.
  _unitSpawner = GetComponent<BattleBehaviour::UnitSpawner>();
  Communicator& hub = Communicator::Instance();
  hub.OnGameStart.Subscribe(this, &LevelLoader::OnGameStart);
  hub.OnRestart.Subscribe(this, &LevelLoader::OnRestart);
  hub.OnWin.Subscribe(this, &LevelLoader::OnWin);
  hub.OnGameEnd.Subscribe(this, &LevelLoader::OnGameEnd);
}

void LevelLoader::OnDestroy() {
  // The loader lives as long as its scene and never unsubscribes while it plays; a reload of the
  // scene brings a new hub, so only a hub that still exists is told.
  if (auto* hub = engine::FindObjectOfType<Communicator>(true)) {
    // Mirrors the subscriptions in Awake; an event added there needs its line here too.
    hub->OnGameStart.Unsubscribe(this, &LevelLoader::OnGameStart);
    hub->OnRestart.Unsubscribe(this, &LevelLoader::OnRestart);
    hub->OnWin.Unsubscribe(this, &LevelLoader::OnWin);
    hub->OnGameEnd.Unsubscribe(this, &LevelLoader::OnGameEnd);
  }
}

void LevelLoader::Update() {
  // A developer input: a player right-clicks by habit.
  const engine::Runtime& runtime = engine::Runtime::Current();
  // Needs the developer option, and does nothing while the game is paused.
  if (!runtime.Options().developerInputs || runtime.Paused()) return;
  if (engine::Input::GetMouseButtonDown(1)) Communicator::Instance().Lose();
}

// The bounds are tested before the list is read, so an index outside it is simply not a tutorial.
bool LevelLoader::IsTutorialLevel(int32_t index) const {
  return index >= 0 && index < LevelsCount() && Levels[static_cast<size_t>(index)].IsTutorial;
}

// --- Reference points ---------------------------------------------------------------------

Vec3 LevelLoader::GetMiddleTile(const Level& level) {
  // The mean of the tile positions, not the middle of the outline: tiles at x 0, 0 and 6 give 2. A
  // level without tiles gives the origin.
  const auto tiles = level.LiveTiles();
  Vec3 sum(0.0f);
  for (Tile* t : tiles) sum += t->transform().Position();
  return tiles.empty() ? sum : sum / static_cast<float>(tiles.size());
}

// Combines the largest z with the median x of all tiles, so the point need not lie on a tile. For
// x values 0, 2, 4 and 6 it takes index 2, which is 4. The height is always 0.
Vec3 LevelLoader::GetDistantTile(const Level& level) {
  auto tiles = level.LiveTiles();
  if (tiles.empty()) return Vec3(0.0f);
  std::stable_sort(tiles.begin(), tiles.end(),
                   [](Tile* a, Tile* b) { return a->transform().Position().z > b->transform().Position().z; });
  const float z = tiles.front()->transform().Position().z;
  std::vector<float> xs;
  for (Tile* t : tiles) xs.push_back(t->transform().Position().x);
  std::sort(xs.begin(), xs.end());
  return {xs[xs.size() / 2], 0.0f, z};
}

// Returns null when no tile is left. Among tiles with equal z the strict comparison keeps the
// first in list order.
Tile* LevelLoader::GetNearestTile(const Level& level) {
  Tile* nearest = nullptr;
  for (Tile* t : level.LiveTiles())
    if (nearest == nullptr || t->transform().Position().z < nearest->transform().Position().z) nearest = t;
  return nearest;
}

// A tile counts as a tower when a ShopTower sits on it or below it. The search runs anew on each
// call, so towers added by CreateBridges are found too.
std::vector<Tile*> LevelLoader::TowerTiles(const Level& level) {
  std::vector<Tile*> out;
  for (Tile* t : level.LiveTiles())
    if (t->GetComponentInChildren<ShopTower>() != nullptr) out.push_back(t);
  return out;
}

// --- Building -----------------------------------------------------------------------------

const LevelTemplate& LevelLoader::GetNextLevel() const {
  // In this mode the same template serves as both the player's and the enemy's level.
  if (_singleLevel) return Levels.front();
  size_t index = static_cast<size_t>(LevelInfoContainer::CurrentLevel() + 1);
  // Past the end, play wraps to the first level that is no tutorial: with five levels, two of them
  // leading tutorials, index 5 becomes 2. A list of tutorials only would make at() throw.
  if (index >= Levels.size()) {
    index = 0;
    while (index < Levels.size() && Levels[index].IsTutorial) ++index;
  }
  return Levels.at(index);
}

void LevelLoader::CreateGameLevel() {
  // Relies on CreateLevel having brought the stored index into range, as at() throws otherwise.
  const auto& entry = _singleLevel ? Levels.front() : Levels.at(static_cast<size_t>(LevelInfoContainer::CurrentLevel()));
  engine::GameObject& copy = engine::Instantiate(entry.Prefab, engine::kVecZero, engine::kQuatIdentity, &transform());
  GameLevel = copy.GetComponent<Level>();
}

void LevelLoader::CreateEnemyLevel(Vec3 distantTile) {
  engine::GameObject& copy =
      engine::Instantiate(GetNextLevel().Prefab, engine::kVecZero, engine::kQuatIdentity, &transform());
  _enemyLevel = copy.GetComponent<Level>();
  // Both reference points are measured before the copy is moved, because the offset below is
  // computed from them.
  Tile* nearest = GetNearestTile(*_enemyLevel);
  const float nearestZ = nearest != nullptr ? nearest->transform().LocalPosition().z : 0.0f;
  const float enemyX = GetDistantTile(*_enemyLevel).x;
  // Lines up the median columns and leaves the set gap between the levels. With the far edge at z
  // 20, the enemy's nearest tile at -2 and a gap of 30, the copy goes to 52, which puts that tile
  // at 50.
  copy.transform().SetPosition(
      {distantTile.x - enemyX, distantTile.y, distantTile.z - nearestZ + _distanceBetweenLevels});
}

void LevelLoader::CreateLevel() {
  if (Levels.empty()) {
    engine::Log::Error("LevelLoader: the level list is empty");
    return;
  }
  const int32_t stored = LevelInfoContainer::CurrentLevel();
  if (!_singleLevel && (stored < 0 || stored >= LevelsCount())) {
    // A list shorter than when the index was stored: go on where a later pass would start.
    int32_t resume = 0;
    // From the second loop on, this ends just after the last tutorial, because later matches
    // overwrite earlier ones; min keeps it inside the list.
    if (LevelInfoContainer::LevelLoop() >= 2)
      for (int32_t i = 0; i < LevelsCount(); ++i)
        if (IsTutorialLevel(i)) resume = std::min(i + 1, LevelsCount() - 1);
    engine::Log::Warning("LevelLoader: stored level index ", stored, " is outside the list of ", LevelsCount(),
                         " levels; building level ", resume, " instead");
    // Stored at once, because CreateGameLevel and GetNextLevel read the index again.
    LevelInfoContainer::SetCurrentLevel(resume);
  }
  // The units belong to the spawner, not to a level: the winners that stood idle on the win
  // screen, the bodies and the arrows of the last level go with it, at once, before the new
  // tiles trim their walls.
  if (auto* spawner = _unitSpawner.Get()) spawner->Clear();
  if (Level* old = GameLevel.Get()) {
    // Removed immediately, so the old tiles are gone before the new copies are placed.
    engine::DestroyImmediate(old->gameObject());
    if (Level* enemy = _enemyLevel.Get()) engine::DestroyImmediate(enemy->gameObject());
  }
  // A build that has not laid its bridges yet is superseded: its routine would pair the new
  // level's towers a second time.
  StopCoroutine(_bridgeBuilding);
  CreateGameLevel();
  // The enemy level is placed relative to this point, so the game level has to exist first. Its
  // template must carry a Level component, as the handle is dereferenced untested.
  const Vec3 distantTile = GetDistantTile(*GameLevel);
  CreateEnemyLevel(distantTile);
  SetLevelCamera(*GameLevel);
  // The towers have to be sunk before the bridges are laid, since CreateBridges adds _hideDistance
  // back to find their normal height.
  HideShops(GameLevel.Get());
  HideShops(_enemyLevel.Get());
  // Kept so that the next CreateLevel can stop a routine that is still waiting.
  _bridgeBuilding = StartCoroutine(CreateBridges());
}

void LevelLoader::SetLevelCamera(const Level& level) {
  // The level camera gets the highest of the three priorities. OnGameStart drops it to 0, which
  // leaves _standartCamera highest.
  if (auto* c = _levelCamera.Get()) c->SetPriority(3);
  if (auto* c = _highCamera.Get()) c->SetPriority(0);
  if (auto* c = _standartCamera.Get()) c->SetPriority(1);
  const Vec3 m = GetMiddleTile(level);
  // The height is absolute here, whereas OnGameStart adds it to the height of the tiles.
  if (auto* c = _levelCamera.Get()) c->transform().SetPosition({m.x, _cameraHeight, m.z});
}

engine::Routine LevelLoader::CreateBridges() {
  // Lets the physics world take in the newly placed tiles before rays are cast at them.
  co_await engine::NextFixedStep();
  // Read after the wait, because a restart in between may have destroyed either level.
  Level* game = GameLevel.Get();
  Level* enemyLevel = _enemyLevel.Get();
  if (game == nullptr || enemyLevel == nullptr) co_return;
  const std::vector<ShopTower*> towers = game->gameObject().GetComponentsInChildren<ShopTower>();
  std::vector<engine::Handle<Tile>> tilesToDelete;
  auto& physics = engine::PhysicsWorld::Get();
  for (ShopTower* tower : towers) {
    Tile* tile = tower->GetComponentInParent<Tile>();
    if (tile == nullptr) continue;
    const Vec3 t = tile->transform().Position();
    // Starts 5 ahead of the tile, clear of the tile itself, and 1 above its normal height: with a
    // hide distance of 4 the sunk tile is at -4 and the ray at 1.
    const Vec3 origin = t + Vec3(0, 0, 5) + Vec3(0, _hideDistance + 1, 0);
    engine::RaycastHit hit;
    if (!physics.Raycast(origin, engine::kVecForward, hit, 100.0f, kTileLayerMask)) {
      // No enemy tile lies ahead within 100, so this tower gets no bridge. Its tile is only noted
      // here, as the loop still walks raw tower pointers.
      tilesToDelete.emplace_back(tile);
      continue;
    }
    const Vec3 s = hit.collider->WorldBounds().size;
    const Vec3 p = hit.transform().Position();
    engine::GameObject& copy =
        engine::Instantiate(_enemyTower, {p.x, p.y + t.y, p.z - (s.z - 0.5f)}, engine::kQuatIdentity);
    // As a child of the enemy level, the tower is destroyed together with it.
    copy.transform().SetParent(&enemyLevel->transform(), true);
    if (auto* spawner = _unitSpawner.Get())
      if (auto* enemyTower = copy.GetComponentInChildren<ShopTower>()) spawner->AddBridge(*tower, *enemyTower);
    // Puts the tower in AllTiles, without which the show and hide methods would pass it over.
    enemyLevel->Add(copy);
  }
  while (!tilesToDelete.empty()) {
    if (Tile* tile = tilesToDelete.front().Get()) engine::Destroy(tile->gameObject());
    tilesToDelete.erase(tilesToDelete.begin());
  }
}

// --- Tower tiles ----------------------------------------------------------------------------

void LevelLoader::HideShops(const Level* level) {
  if (level == nullptr) return;
  for (Tile* t : TowerTiles(*level)) t->transform().Translate({0, -_hideDistance, 0});
}

// The target height is fixed when this is called, not when the delay ends.
void LevelLoader::HideShopsDelayed(const Level* level) {
  if (level == nullptr) return;
  for (Tile* t : TowerTiles(*level)) {
    const float y = t->transform().Position().y;
    engine::Tween::MoveY(t->transform(), y - _hideDistance, 20.0f).SetDelay(2.0);
  }
}

// Undoes the shift of HideShops by the same distance, so it expects the tiles to be sunk.
void LevelLoader::ShowShops(const Level* level) {
  if (level == nullptr) return;
  for (Tile* t : TowerTiles(*level)) {
    const float y = t->transform().Position().y;
    engine::Tween::MoveY(t->transform(), y + _hideDistance, 3.0f);
  }
}

// --- Game flow ------------------------------------------------------------------------------

void LevelLoader::OnGameStart() {
  ShowShops(GameLevel.Get());
  ShowShops(_enemyLevel.Get());
  if (auto* c = _levelCamera.Get()) c->SetPriority(0);
  engine::GameObject* player = _player.Get();
  // The shops and the camera are already handled at this point; only placing the player needs both
  // objects.
  if (player == nullptr || GameLevel.Get() == nullptr) return;
  player->SetActive(true);
  const Vec3 m = GetMiddleTile(*GameLevel);
  // The motor is used to place the player when there is one; writing the transform is the
  // fallback.
  if (auto* motor = player->GetComponent<engine::CharacterMotor>()) {
    motor->SetPosition({m.x, m.y + _cameraHeight, m.z}, true);
    motor->SetRotation(engine::kQuatIdentity, true);
  } else {
    player->transform().SetPositionAndRotation({m.x, m.y + _cameraHeight, m.z}, engine::kQuatIdentity);
  }
}

// Unlike OnWin, this switches the player off and shows the player's own level again.
void LevelLoader::OnGameEnd() {
  if (auto* player = _player.Get()) player->SetActive(false);
  if (Level* game = GameLevel.Get()) SetLevelCamera(*game);
  HideShopsDelayed(GameLevel.Get());
  HideShopsDelayed(_enemyLevel.Get());
}

void LevelLoader::OnWin() {
  // Shows the enemy's level, which was built from the template that GetNextLevel picked.
  if (Level* enemy = _enemyLevel.Get()) SetLevelCamera(*enemy);
  HideShopsDelayed(GameLevel.Get());
  HideShopsDelayed(_enemyLevel.Get());
}

// Leaves both handles empty once the levels are gone; CreateLevel tests them before clearing. The
// player stays inactive until OnGameStart.
void LevelLoader::OnRestart() {
  if (Level* game = GameLevel.Get()) engine::Destroy(game->gameObject());
  if (Level* enemy = _enemyLevel.Get()) engine::Destroy(enemy->gameObject());
  if (auto* player = _player.Get()) player->SetActive(false);
}

}  // namespace LevelControl
