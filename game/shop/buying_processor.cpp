#include "game/shop/buying_processor.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/motion/tween.h"
#include "game/battle/shop_tower.h"
#include "game/battle/unit_info.h"
#include "kits/haptics/haptics.h"
#include "kits/sound/sound_kit.h"

namespace Shop {

using BattleBehaviour::ShopTower;
using UnitsBehaviour::UnitInfo;

namespace {
// What a flying piece does when it lands, kept on the piece: the landing callback then holds a
// single handle, small enough to need no heap of its own (a piece flies with every unit of price).
class PieceFlight final : public engine::Component {
 public:
  engine::Handle<ShopTower> shopTower;
  std::shared_ptr<const UnitInfo> unitInfo;
  bool last = false;

  void Land() {
    if (ShopTower* arrived = shopTower.Get()) {
      kits::sound::SoundKit::Play(kits::sound::Cue::PurchaseKnock);
      arrived->OnCollectResource();
      if (last) arrived->SpawnUnit(unitInfo->UnitType);
    }
    engine::Destroy(gameObject());
  }
};
}  // namespace

void BuyingProcessor::TryBuy(ShopTower& shopTower, UnitsBehaviour::UnitType unitType) {
  std::shared_ptr<const UnitInfo> record;
  if (!shopTower.TryBuy(unitType, record)) return;
  ++_paidPurchases;
  // Each paid purchase gets its own routine: a second one neither waits for nor stops the first.
  StartCoroutine(PartsSpawner(std::move(record), engine::Handle<ShopTower>(&shopTower)));
}

engine::Routine BuyingProcessor::PartsSpawner(std::shared_ptr<const UnitInfo> unitInfo,
                                              engine::Handle<ShopTower> shopTower) {
  const int price = unitInfo->Price;
  for (int i = 0; i < price; ++i) {
    ShopTower* tower = shopTower.Get();
    if (tower == nullptr) co_return;  // its level was torn down: there is nowhere to fly to
    engine::GameObject* start = _spawnPoint.Get();
    const engine::Vec3 from = start != nullptr ? start->transform().Position() : transform().Position();
    engine::GameObject* landing = tower->CollectionPoint.Get();
    const engine::Vec3 to = landing != nullptr ? landing->transform().Position() : tower->transform().Position();

    engine::GameObject& piece = engine::Instantiate(unitInfo->ResourceInfo->ResourcePrefab, from, engine::kQuatIdentity);
    auto& flight = piece.AddComponent<PieceFlight>();
    flight.shopTower = shopTower;
    flight.unitInfo = unitInfo;
    flight.last = i == price - 1;
    engine::Tween::Jump(piece.transform(), to, kJumpPower, 1, kFlightTime)
        .OnComplete([flight = engine::Handle<PieceFlight>(&flight)] {
          if (PieceFlight* f = flight.Get()) f->Land();
        });
    kits::haptics::Haptics::Play(kits::haptics::HapticType::RigidImpact);
    co_await engine::WaitForSeconds(_spawnDelay);
  }
}

}  // namespace Shop
