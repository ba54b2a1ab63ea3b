#pragma once
// The shop panel: the strip of unit buttons that slides up from below the screen while the
// character stands in a shop zone, and slides away when it leaves or the game ends. It decides
// at level start which buttons the level offers (only units paid in a resource the level's
// tiles provide), remembers the tower and buying processor of the current shop, and holds the
// three buy actions that the buttons' clicks are bound to.
//
// Reached through ShopButtons::Instance, set when it is created. Scene data: the level loader,
// the panel's rect and its slide; the ShopButtons below this component's object are collected
// when it is created (active ones only), so build them first. The hub exists before it (it
// subscribes when created).

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/level/game_types.h"

namespace engine {
class RectTransform;
}
namespace LevelControl {
class LevelLoader;
}
namespace BattleBehaviour {
class ShopTower;
}

namespace Shop {

class BuyingProcessor;
class ShopButton;

class ShopButtons final : public engine::Component {
 public:
  static inline engine::Handle<ShopButtons> Instance;

  /// A panel within this many UI units of its hidden height counts as hidden at game end.
  static constexpr float kHiddenTolerance = 0.1f;

  /// Scene data: read at level start for the player's level.
  engine::Handle<LevelControl::LevelLoader> _levelLoader;
  /// Scene data: the rect that slides.
  engine::Handle<engine::RectTransform> _shopPanel;
  /// UI units below its resting height where the hidden panel sits.
  float _hideDistance = 1000.0f;
  /// Seconds of one slide.
  float _hideTime = 0.5f;

  /// Slides the panel up from its hidden height (whatever it was doing) for `shopTower`, whose
  /// purchases `buyingProcessor` makes, and starts every button's checks.
  void Show(BattleBehaviour::ShopTower* shopTower, BuyingProcessor* buyingProcessor);
  /// Slides the panel down from its resting height and stops every button's checks.
  void Hide();

  // The buttons' click actions: the purchase at the current shop's tower, then the bounce of
  // the first button of that kind, paid or not.
  void BuyArcher() { Buy(UnitsBehaviour::UnitType::Archer); }
  void BuySpearman() { Buy(UnitsBehaviour::UnitType::Spearman); }
  void BuyWarrior() { Buy(UnitsBehaviour::UnitType::Warrior); }

  float StartYPos() const { return _startYPos; }
  float HiddenYPos() const { return _startYPos - _hideDistance; }
  const std::vector<engine::Handle<ShopButton>>& Buttons() const { return _shopButtons; }
  BattleBehaviour::ShopTower* CurrentTower() const { return _shopTower.Get(); }
  BuyingProcessor* CurrentProcessor() const { return _buyingProcessor.Get(); }
  /// Between a Show and the next Hide: the character stands in a shop zone.
  bool Shown() const { return _shown; }

 protected:
  /// Becomes the instance, notes the resting height, hides the panel, collects the buttons and
  /// subscribes to the hub.
  void Awake() override;
  void OnDestroy() override;

 private:
  void Buy(UnitsBehaviour::UnitType unitType);
  void OnGameStart();
  void OnGameEnd();

  std::vector<engine::Handle<ShopButton>> _shopButtons;
  engine::Handle<BattleBehaviour::ShopTower> _shopTower;
  float _startYPos = 0.0f;
  engine::Handle<BuyingProcessor> _buyingProcessor;
  bool _shown = false;
};

}  // namespace Shop
