#pragma once
// The opponent. It does not walk or mine: it earns one unit of each resource kind at a fixed
// interval per kind, and as soon as it can afford a unit of the catalogue it buys it at one of
// its towers, chosen at random. It starts with the game and stops when the game ends.
//
// Sits on the root of every level template beside its Level and acts on the other level in the
// scene: the copy on the game level drives the enemy towers the bridge building put on the enemy
// level; the copy on the enemy level finds no enemy tower on the game level and stays idle.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/level/game_types.h"

namespace BattleBehaviour {
class ShopTower;
}
namespace LevelControl {
class Level;
}
namespace UnitsBehaviour {
class UnitInfo;
}

namespace AI {

class LevelAI final : public engine::Component {
 public:
  /// Seconds between two income ticks of each kind, in this order; 0 means no income of it.
  std::vector<std::pair<ResourceBehaviour::ResourceType, float>> TimeToAddResource = {
      {ResourceBehaviour::ResourceType::Iron, 1.0f},
      {ResourceBehaviour::ResourceType::Wood, 1.0f},
      {ResourceBehaviour::ResourceType::Stone, 1.0f}};
  /// The current stock; the template's values are the starting stock.
  std::vector<std::pair<ResourceBehaviour::ResourceType, int32_t>> Resources = {
      {ResourceBehaviour::ResourceType::Iron, 0},
      {ResourceBehaviour::ResourceType::Wood, 0},
      {ResourceBehaviour::ResourceType::Stone, 0}};
  /// The unit catalogue, in load order; loaded before the first frame when empty.
  std::vector<std::shared_ptr<const UnitsBehaviour::UnitInfo>> _unitInfos;

  /// The first catalogue entry whose price the stock covers, or null.
  std::shared_ptr<const UnitsBehaviour::UnitInfo> GetAvailableToBuildUnit() const;
  /// The stock of `type` (0 for a kind the stock does not list).
  int32_t Stock(ResourceBehaviour::ResourceType type) const;
  const std::vector<engine::Handle<BattleBehaviour::ShopTower>>& ShopTowers() const { return _shopTowers; }
  LevelControl::Level* TargetLevel() const { return _level.Get(); }

 protected:
  /// Subscribes to the hub's game start and game end.
  void Awake() override;
  /// Finds the other level and loads the catalogue.
  void Start() override;
  void OnDestroy() override;

 private:
  void FindLevel();
  void OnGameStart();
  void OnGameEnd();
  engine::Routine ResourceAdder(ResourceBehaviour::ResourceType resourceType);
  engine::Routine Spawner();
  std::optional<float> Interval(ResourceBehaviour::ResourceType type) const;
  int32_t* StockOf(ResourceBehaviour::ResourceType type);

  engine::Handle<LevelControl::Level> _level;
  std::vector<engine::Handle<BattleBehaviour::ShopTower>> _shopTowers;
  bool _started = false;
};

}  // namespace AI
