#pragma once
// Builds the playing field: a copy of the level at the progress record's CurrentLevel (the game
// level) and of the level a win leads to (the enemy level), placed `_distanceBetweenLevels`
// beyond the game level along +z. Then it follows the game flow: towers rise at game start and
// the character drops in; at game end the character goes and the view returns to the overview;
// a win shows the enemy level; a restart tears both levels down.
//
// Sits on one object with the UnitSpawner; level copies are created below that object.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/prefab.h"
#include "engine/core/routine.h"
#include "framework/flow/hub_links.h"

namespace engine {
class VirtualCamera;
}
namespace BattleBehaviour {
class UnitSpawner;
}
class Tile;

namespace LevelControl {

class Level;

/// One entry of the level list: the template of a level and its tutorial flag.
struct LevelTemplate {
  engine::Prefab Prefab;
  bool IsTutorial = false;
};

class LevelLoader final : public engine::Component, public Tamsel::Scripts::ILevelLoader {
 public:
  static constexpr float _hideDistance = 20.0f;

  /// The level list, in play order.
  std::vector<LevelTemplate> Levels;
  /// One level played alone (an author's trial run): the first entry is the game level and the
  /// enemy level whatever index the progress record holds, and every index is accepted.
  bool _singleLevel = false;
  float _distanceBetweenLevels = 7.0f;
  /// Placed by the bridge building ahead of every player tower.
  engine::Prefab _enemyTower;
  /// The player's character; carries the character motor.
  engine::Handle<engine::GameObject> _player;
  engine::Handle<engine::VirtualCamera> _levelCamera;
  engine::Handle<engine::VirtualCamera> _highCamera;
  engine::Handle<engine::VirtualCamera> _standartCamera;
  float _cameraHeight = 33.0f;

  /// The current game level copy.
  engine::Handle<Level> GameLevel;

  void CreateLevel() override;
  int32_t LevelsCount() const override { return static_cast<int32_t>(Levels.size()); }
  bool IsTutorialLevel(int32_t index) const override;

  Level* EnemyLevel() const { return _enemyLevel.Get(); }

  // Reference points of a level (public for tests and for the autoplay bot).
  static engine::Vec3 GetMiddleTile(const Level& level);
  static engine::Vec3 GetDistantTile(const Level& level);
  static Tile* GetNearestTile(const Level& level);
  /// Tiles of `level` that carry an active tower.
  static std::vector<Tile*> TowerTiles(const Level& level);

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void CreateGameLevel();
  void CreateEnemyLevel(engine::Vec3 distantTile);
  const LevelTemplate& GetNextLevel() const;
  void SetLevelCamera(const Level& level);
  engine::Routine CreateBridges();
  void HideShops(const Level* level);
  void HideShopsDelayed(const Level* level);
  void ShowShops(const Level* level);

  void OnGameStart();
  void OnGameEnd();
  void OnWin();
  void OnRestart();

  engine::Handle<Level> _enemyLevel;
  engine::Handle<BattleBehaviour::UnitSpawner> _unitSpawner;
  engine::RoutineHandle _bridgeBuilding;
};

}  // namespace LevelControl
