#pragma once
// A shop zone: the trigger volume beside one of the player's towers. When the character walks
// in, the shop panel slides up for that tower, the view rises and the tower's outline turns on;
// walking out reverses all three. Only the character counts, known by its BuyingProcessor:
// units, pieces and anything else passing through open nothing.
//
// Sits on the zone's object beside its trigger collider, inside the tower's hierarchy. Found
// when created: the nearest ShopTower on this object or above it, and every Outline in that
// tower's hierarchy.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/physics/contact_receiver.h"

namespace engine {
class Collider;
class Outline;
}  // namespace engine
namespace BattleBehaviour {
class ShopTower;
}

namespace Shop {

class BuyingProcessor;

class ShopItem final : public engine::Component, public engine::ContactReceiver {
 public:
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  BattleBehaviour::ShopTower* Tower() const { return _shopTower.Get(); }
  const std::vector<engine::Handle<engine::Outline>>& Highlights() const { return _outlines; }

 protected:
  void Awake() override;

 private:
  static BuyingProcessor* ProcessorOf(const engine::Collider& other);
  void SetHighlights(bool on);

  engine::Handle<BattleBehaviour::ShopTower> _shopTower;
  std::vector<engine::Handle<engine::Outline>> _outlines;
};

}  // namespace Shop
