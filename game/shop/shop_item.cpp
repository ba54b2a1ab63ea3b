/*
 * Reacts to colliders entering and leaving a trigger by looking for a BuyingProcessor on the
 * collider's object. A match drives the shop panel, that object's CameraChanger and the outlines
 * gathered once in Awake. Enter and exit run the same three steps with opposite effect, and a
 * missing panel or CameraChanger skips just its own step.
 */
#include "game/shop/shop_item.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/view/outline.h"
#include "game/battle/shop_tower.h"
#include "game/shop/buying_processor.h"
#include "game/shop/camera_changer.h"
#include "game/shop/shop_buttons.h"

namespace Shop {

void ShopItem::Awake() {
  _shopTower = GetComponentInParent<BattleBehaviour::ShopTower>();
  // With no ShopTower found the outline list stays empty, and SetHighlights then has nothing to
  // switch.
  if (BattleBehaviour::ShopTower* tower = _shopTower.Get())
    for (engine::Outline* outline : tower->gameObject().GetComponentsInChildren<engine::Outline>())
      _outlines.emplace_back(outline);
}

BuyingProcessor* ShopItem::ProcessorOf(const engine::Collider& other) {
  return other.gameObject().GetComponent<BuyingProcessor>();
}

void ShopItem::OnTriggerEnter(engine::Collider& other) {
  BuyingProcessor* processor = ProcessorOf(other);
  if (processor == nullptr) return;
  if (ShopButtons* panel = ShopButtons::Instance.Get()) panel->Show(_shopTower.Get(), processor);
  if (auto* changer = processor->GetComponent<CameraChanger>()) changer->OnNearShop();
  SetHighlights(true);
}

void ShopItem::OnTriggerExit(engine::Collider& other) {
  if (ProcessorOf(other) == nullptr) return;
  if (ShopButtons* panel = ShopButtons::Instance.Get()) panel->Hide();
  if (auto* changer = other.gameObject().GetComponent<CameraChanger>()) changer->OnFarFromShop();
  SetHighlights(false);
}

void ShopItem::SetHighlights(bool on) {
  // Handles are resolved at each switch, so an outline that no longer resolves is passed over.
  for (const auto& handle : _outlines)
    if (engine::Outline* outline = handle.Get()) outline->SetEnabled(on);
}

}  // namespace Shop
