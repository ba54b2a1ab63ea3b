/*
 * Runs an opponent's economy as coroutines. Game start collects the enemy towers on another level,
 * then launches one income routine per listed resource kind and one buying routine. They meet in
 * Resources: income adds to it, while the buyer polls it every fixed step and subtracts what it
 * spends. Towers are gathered only at game start, so one added later is not used until the next
 * start. Game end stops all the routines.
 */
#include "game/battle/level_ai.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "framework/flow/communicator.h"
#include "game/battle/shop_tower.h"
#include "game/battle/unit_catalogue.h"
#include "game/battle/unit_info.h"
#include "game/level/level.h"
#include "game/level/tile.h"

namespace AI {

using BattleBehaviour::ShopTower;
using ResourceBehaviour::ResourceType;
using Tamsel::Scripts::Communicator;

void LevelAI::Awake() {
  Communicator& hub = Communicator::Instance();
  hub.OnGameStart.Subscribe(this, &LevelAI::OnGameStart);
  hub.OnGameEnd.Subscribe(this, &LevelAI::OnGameEnd);
}

void LevelAI::OnDestroy() {
  // At teardown the hub may already be gone, so it is searched for and tested before use.
  if (auto* hub = engine::FindObjectOfType<Communicator>(true)) {
    hub->OnGameStart.Unsubscribe(this, &LevelAI::OnGameStart);
    hub->OnGameEnd.Unsubscribe(this, &LevelAI::OnGameEnd);
  }
}

void LevelAI::Start() {
  FindLevel();
  if (_unitInfos.empty()) _unitInfos = UnitsBehaviour::UnitCatalogue::All();
}

void LevelAI::FindLevel() {
  for (LevelControl::Level* level : engine::FindObjectsOfType<LevelControl::Level>())
    if (&level->gameObject() != &gameObject()) {
      _level = level;
      return;
    }
}

void LevelAI::OnGameStart() {
  // A game started before this copy's first frame still finds its level and catalogue.
  if (!_level) FindLevel();
  if (_unitInfos.empty()) _unitInfos = UnitsBehaviour::UnitCatalogue::All();
  // Emptied first, so a repeated start does not list the same towers twice.
  _shopTowers.clear();
  LevelControl::Level* level = _level.Get();
  if (level == nullptr) return;
  for (Tile* tile : level->LiveTiles())
    if (ShopTower* tower = tile->GetComponentInChildren<ShopTower>();
        tower != nullptr && tower->PlayerType == UnitsBehaviour::PlayerType::Enemy)
      _shopTowers.emplace_back(tower);
  // Without towers no income runs either, so the stock stays as it was.
  if (_shopTowers.empty()) return;
  for (const auto& [type, interval] : TimeToAddResource) StartCoroutine(ResourceAdder(type));
  StartCoroutine(Spawner());
}

void LevelAI::OnGameEnd() { StopAllCoroutines(); }

std::optional<float> LevelAI::Interval(ResourceType type) const {
  for (const auto& [t, interval] : TimeToAddResource)
    if (t == type) return interval;
  return std::nullopt;
}

// The pointer leads into the Resources vector: do not hold it across a wait, since ResourceAdder
// may append and move the elements.
int32_t* LevelAI::StockOf(ResourceType type) {
  for (auto& [t, amount] : Resources)
    if (t == type) return &amount;
  return nullptr;
}

int32_t LevelAI::Stock(ResourceType type) const {
  for (const auto& [t, amount] : Resources)
    if (t == type) return amount;
  return 0;
}

engine::Routine LevelAI::ResourceAdder(ResourceType resourceType) {
  const auto first = Interval(resourceType);
  // Zero is tested only here, so raising the interval later brings no income until the next game
  // start.
  if (!first || *first == 0.0f) co_return;
  for (;;) {
    // Read anew before every wait: the interval may be tuned while the game runs.
    co_await engine::WaitForSeconds(Interval(resourceType).value_or(*first));
    if (int32_t* stock = StockOf(resourceType)) {
      *stock += 1;
    } else {
      Resources.emplace_back(resourceType, 1);
    }
  }
}

std::shared_ptr<const UnitsBehaviour::UnitInfo> LevelAI::GetAvailableToBuildUnit() const {
  // Catalogue order decides, not price: with 4 in stock and entries of that resource priced 6, 3
  // and 2, the one at 3 is returned.
  for (const auto& entry : _unitInfos)
    if (entry && entry->ResourceInfo && Stock(entry->ResourceInfo->ResourceType) >= entry->Price) return entry;
  return nullptr;
}

engine::Routine LevelAI::Spawner() {
  for (;;) {
    if (_shopTowers.empty()) co_return;
    // The tower is chosen before the AI knows what it can afford, and stays chosen meanwhile.
    const engine::Handle<ShopTower> tower =
        _shopTowers[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(_shopTowers.size())))];
    auto unit = GetAvailableToBuildUnit();
    while (!unit) {
      co_await engine::NextFixedStep();
      unit = GetAvailableToBuildUnit();
    }
    if (ShopTower* t = tower.Get()) t->SpawnUnit(unit->UnitType);
    // No wait lies between the affordability test and this line, so income cannot interleave: 5 in
    // stock at price 3 leaves 2.
    if (int32_t* stock = StockOf(unit->ResourceInfo->ResourceType)) *stock -= unit->Price;
    // Limits buying to one unit per fixed step and keeps the loop from spinning while the stock
    // covers more.
    co_await engine::NextFixedStep();
  }
}

}  // namespace AI
