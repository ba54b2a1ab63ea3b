/*
 * Keeps a tower's health, sells and spawns units, and reports its fall to the hub. Buying and
 * spawning are separate steps: TryBuy charges the backpack and hands back the record, while
 * SpawnUnit creates the unit through the spawner. Both find their record with FindRecord, which
 * logs a kind the tower lacks. Damage runs from TakeDamage to Die, which calls Win or Lose by side
 * unless the game-end event has already set _isEndGame.
 */
#include "game/battle/shop_tower.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/motion/tween.h"
#include "engine/ui/health_bar.h"
#include "framework/flow/communicator.h"
#include "game/battle/unit_info.h"
#include "game/battle/unit_spawner.h"
#include "game/player/back_pack.h"
#include "kits/sound/sound_kit.h"

namespace BattleBehaviour {

using Tamsel::Scripts::Communicator;
using UnitsBehaviour::UnitInfo;

namespace {
constexpr float kShakeDuration = 0.5f;
constexpr float kShakeStrength = 0.05f;
constexpr int kShakeVibrato = 10;
constexpr float kShakeRandomness = 90.0f;
// A surviving hit shows an effect only when a draw in [0, 1] beats this.
constexpr float kEffectThreshold = 0.3f;
constexpr double kEffectLifetime = 5.0;
}  // namespace

void ShopTower::Awake() {
  // Health starts at 0, which counts as fallen: before this line IsAlive() is false and hits are
  // ignored.
  _currentHealth = _maxHealth;
  // The spawner carries the level loader, whose levels hold the towers: found up the tower's own
  // hierarchy, not by a walk of the whole scene for every tower of a level being built.
  _unitSpawner = GetComponentInParent<UnitSpawner>();
  if (!_unitSpawner) _unitSpawner = engine::FindObjectOfType<UnitSpawner>(true);
  _progressBar = GetComponentInChildren<engine::HealthBar>(true);
  if (auto* bar = _progressBar.Get()) bar->gameObject().SetActive(false);
}

void ShopTower::Start() {
  Communicator& hub = Communicator::Instance();
  hub.OnGameEnd.Subscribe(this, &ShopTower::OnGameEnd);
  _hub = &hub;
}

void ShopTower::OnDestroy() {
  // A hub gone first (the scene torn down) took its handlers with it: no search for another.
  if (auto* hub = _hub.Get()) hub->OnGameEnd.Unsubscribe(this, &ShopTower::OnGameEnd);
}

engine::Transform& ShopTower::Transform() const { return gameObject().transform(); }

std::shared_ptr<const UnitInfo> ShopTower::FindRecord(UnitsBehaviour::UnitType unitType) const {
  for (const auto& info : _unitInfos)
    if (info && info->UnitType == unitType) return info;
  engine::Log::Error("tower \"", gameObject().Name(), "\" offers no ", UnitsBehaviour::UnitTypeName(unitType));
  return nullptr;
}

bool ShopTower::TryBuy(UnitsBehaviour::UnitType unitType, std::shared_ptr<const UnitInfo>& unitInfo) {
  unitInfo = FindRecord(unitType);
  // False with a record set means it has no ResourceInfo, there is no backpack, or the payment was
  // refused; a null record means the kind is not sold here.
  if (!unitInfo || !unitInfo->ResourceInfo) return false;
  // The backpack is the player's, whatever the tower's side.
  auto* backPack = UnitsBehaviour::Player::BackPack::Instance.Get();
  if (backPack == nullptr) {
    engine::Log::Error("tower \"", gameObject().Name(), "\": there is no backpack to pay from");
    return false;
  }
  return backPack->TryRemoveResource(unitInfo->ResourceInfo->ResourceType, unitInfo->Price);
}

void ShopTower::OnCollectResource() {
  // Pieces landing during a shake are dropped, not queued: with a duration of 0.5, two landing 0.2
  // apart give one shake.
  if (_isPlayingEffect) return;
  engine::GameObject* model = _tower.Get();
  if (model == nullptr) return;
  _isPlayingEffect = true;
  // The callback holds a handle instead of this, because the tower may be destroyed before the
  // tween completes.
  const engine::Handle<ShopTower> self(this);
  engine::Tween::ShakeScale(model->transform(), kShakeDuration, kShakeStrength, kShakeVibrato, kShakeRandomness, true)
      .OnComplete([self] {
        if (ShopTower* tower = self.Get()) tower->_isPlayingEffect = false;
      });
}

UnitsBehaviour::Units::Unit* ShopTower::SpawnUnit(UnitsBehaviour::UnitType unitType) {
  // The local shared pointer keeps the record alive while the spawner works with a reference to
  // it.
  auto record = FindRecord(unitType);
  if (!record) return nullptr;
  UnitSpawner* spawner = _unitSpawner.Get();
  if (spawner == nullptr) {
    engine::Log::Error("tower \"", gameObject().Name(), "\": there is no unit spawner in the scene");
    return nullptr;
  }
  return spawner->Spawn(*record, *this);
}

void ShopTower::TakeDamage(int damage) {
  // Also keeps Die from running twice, so one tower reports its fall at most once.
  if (_currentHealth <= 0) return;
  _currentHealth -= damage;
  // Unlike a unit's, the bar shows from the first hit on, killing or not.
  if (auto* bar = _progressBar.Get()) {
    bar->gameObject().SetActive(true);
    // The casts avoid integer division: 70 of 100 gives 0.7, not 0. Health is not yet reset on a
    // killing hit, so 20 left minus 50 passes -0.3.
    bar->UpdateBar(static_cast<float>(_currentHealth) / static_cast<float>(_maxHealth), 0.0f, 1.0f);
  }
  if (_currentHealth <= 0) {
    // Reset before Die, so whatever reacts to the win or loss reads 0 rather than a negative
    // health.
    _currentHealth = 0;
    kits::sound::SoundKit::Play(kits::sound::Cue::TowerFall);
    Die();
    return;
  }
  kits::sound::SoundKit::Play(kits::sound::Cue::TowerHit);
  if (engine::Random::Value() > kEffectThreshold) {
    if (_effectsOnHit.empty()) {
      engine::Log::Error("tower \"", gameObject().Name(), "\" has no hit effects to show");
      return;
    }
    // The empty list has returned above, so there is at least one element to pick.
    const auto pick = static_cast<size_t>(engine::Random::Range(0, static_cast<int>(_effectsOnHit.size())));
    engine::GameObject& effect = engine::Instantiate(
        _effectsOnHit[pick], transform().Position() + engine::Vec3(0.0f, 1.0f, 0.0f), engine::kQuatIdentity);
    engine::Destroy(effect, kEffectLifetime);
  }
}

void ShopTower::Die() {
  // After the game's end this skips hiding the bar as well, which stays as the killing hit left
  // it.
  if (_isEndGame) return;
  if (auto* bar = _progressBar.Get()) bar->gameObject().SetActive(false);
  // Both sides return from the switch, so only a value outside these two reaches the error below.
  switch (PlayerType) {
    case UnitsBehaviour::PlayerType::Enemy: Communicator::Instance().Win(); return;
    case UnitsBehaviour::PlayerType::Player: Communicator::Instance().Lose(); return;
  }
  engine::Log::Error("tower \"", gameObject().Name(), "\": side ", static_cast<int>(PlayerType),
                     " is out of range; its fall decides nothing");
}

}  // namespace BattleBehaviour
