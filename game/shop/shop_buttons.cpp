/*
 * Slides the unit buttons in and out and routes their clicks to the current shop. Waking must come
 * first, since the resting height it records fixes both ends of the slides. The start of a game
 * switches buttons on or off to suit the level; Show then stores the tower and processor that Buy
 * later uses, and Hide ends the checks but keeps both.
 */
#include "game/shop/shop_buttons.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/motion/tween.h"
#include "engine/ui/rect_transform.h"
#include "framework/flow/communicator.h"
#include "game/battle/shop_tower.h"
#include "game/battle/unit_info.h"
#include "game/level/level.h"
#include "game/level/level_loader.h"
#include "game/level/tile.h"
#include "game/player/resource_point.h"
#include "game/shop/buying_processor.h"
#include "game/shop/shop_button.h"

namespace Shop {

using ResourceBehaviour::ResourceType;
using Tamsel::Scripts::Communicator;

void ShopButtons::Awake() {
  Instance = this;
  if (engine::RectTransform* panel = _shopPanel.Get()) {
    const engine::Vec2 at = panel->AnchoredPosition();
    // Read before the panel is moved: a resting height of 0 and a distance of 1000 hide it at
    // -1000, and HiddenYPos keeps deriving that from this value.
    _startYPos = at.y;
    panel->SetAnchoredPosition({at.x, at.y - _hideDistance});
  }
  // Collected once; buttons switched off for one level stay in the list and can be switched on
  // again for another.
  for (ShopButton* button : gameObject().GetComponentsInChildren<ShopButton>()) _shopButtons.emplace_back(button);
  Communicator& hub = Communicator::Instance();
  hub.OnGameStart.Subscribe(this, &ShopButtons::OnGameStart);
  hub.OnGameEnd.Subscribe(this, &ShopButtons::OnGameEnd);
}

void ShopButtons::OnDestroy() {
  // A reload of the scene brings a new hub, so only a hub that still exists is told.
  if (auto* hub = engine::FindObjectOfType<Communicator>(true)) {
    hub->OnGameStart.Unsubscribe(this, &ShopButtons::OnGameStart);
    hub->OnGameEnd.Unsubscribe(this, &ShopButtons::OnGameEnd);
  }
}

void ShopButtons::OnGameStart() {
  // Offer only the units paid in a resource that some tile of the player's level holds; each
  // tile counts with its first resource point.
  std::set<ResourceType> used;
  // Without a loader or a level the set stays empty, and every collected button is switched off.
  const LevelControl::LevelLoader* loader = _levelLoader.Get();
  if (const LevelControl::Level* level = loader != nullptr ? loader->GameLevel.Get() : nullptr)
    for (const Tile* tile : level->LiveTiles())
      if (const auto* point = tile->GetComponentInChildren<ResourceBehaviour::ResourcePoint>())
        used.insert(point->ResourceType);
  const auto offered = [&](const ShopButton& button) {
    return button.UnitInfo && button.UnitInfo->ResourceInfo && used.contains(button.UnitInfo->ResourceInfo->ResourceType);
  };
  for (const auto& handle : _shopButtons)
    if (ShopButton* button = handle.Get(); button != nullptr && offered(*button)) button->gameObject().SetActive(true);
  for (const auto& handle : _shopButtons)
    if (ShopButton* button = handle.Get(); button != nullptr && !offered(*button)) button->gameObject().SetActive(false);
}

void ShopButtons::OnGameEnd() {
  const engine::RectTransform* panel = _shopPanel.Get();
  // Hide starts from the resting height, so running it on a hidden panel would make it jump into
  // view first. With a hidden height of -1000, a panel at -999.95 still counts as hidden.
  if (panel != nullptr && std::abs(panel->AnchoredPosition().y - HiddenYPos()) <= kHiddenTolerance) return;
  Hide();
}

void ShopButtons::Show(BattleBehaviour::ShopTower* shopTower, BuyingProcessor* buyingProcessor) {
  _buyingProcessor = buyingProcessor;
  _shopTower = shopTower;
  _shown = true;
  // Both slides start from a fixed end of the path, so a second Show restarts from below.
  if (engine::RectTransform* panel = _shopPanel.Get()) {
    // A slide still running would go on writing the position against the new one.
    engine::Tween::Kill(*panel);
    panel->SetAnchoredPosition({0.0f, HiddenYPos()});
    engine::Tween::AnchorPosY(*panel, _startYPos, _hideTime).SetEase(engine::Ease::OutBack);
  }
  for (const auto& handle : _shopButtons)
    if (ShopButton* button = handle.Get()) button->OnShow();
}

void ShopButtons::Hide() {
  _shown = false;
  if (engine::RectTransform* panel = _shopPanel.Get()) {
    engine::Tween::Kill(*panel);
    panel->SetAnchoredPosition({0.0f, _startYPos});
    engine::Tween::AnchorPosY(*panel, HiddenYPos(), _hideTime).SetEase(engine::Ease::InBack);
  }
  for (const auto& handle : _shopButtons)
    if (ShopButton* button = handle.Get()) button->OnHide();
}

void ShopButtons::Buy(UnitsBehaviour::UnitType unitType) {
  BuyingProcessor* processor = _buyingProcessor.Get();
  BattleBehaviour::ShopTower* tower = _shopTower.Get();
  // Bought before the bounce, whose check then sees the charged backpack: 5 held at a price of 3
  // leaves 2, and the button dims at once. If the tower or processor is gone, the purchase is
  // skipped but the bounce is not.
  if (processor != nullptr && tower != nullptr) processor->TryBuy(*tower, unitType);
  const auto first = std::find_if(_shopButtons.begin(), _shopButtons.end(), [&](const engine::Handle<ShopButton>& h) {
    const ShopButton* button = h.Get();
    return button != nullptr && button->UnitInfo && button->UnitInfo->UnitType == unitType;
  });
  // The search accepts only live buttons, so the handle needs no second check.
  if (first != _shopButtons.end()) (*first)->OnBuy();
}

}  // namespace Shop
