/*
 * Keeps one button's look and clickability in step with the backpack. Showing it checks once and
 * starts an endless routine that repeats the check, hiding it ends that routine, and a press plays
 * the bounce and then goes through the showing path again.
 */
#include "game/shop/shop_button.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/motion/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "game/battle/unit_info.h"
#include "game/player/back_pack.h"

namespace Shop {

namespace {
const engine::Vec4 kAffordable{1.0f, 1.0f, 1.0f, 1.0f};
const engine::Vec4 kTooDear{1.0f, 0.0f, 0.0f, 1.0f};
}  // namespace

void ShopButton::Awake() {
  _button = GetComponent<engine::Button>();
  _text = GetComponentInChildren<engine::Text>();
}

void ShopButton::CheckAvailability() {
  // Without a complete record the button keeps its present look and state.
  if (!UnitInfo || !UnitInfo->ResourceInfo) return;
  const auto* backPack = UnitsBehaviour::Player::BackPack::Instance.Get();
  // A missing backpack counts as 0, so a unit with a positive price is locked.
  const int amount = backPack != nullptr ? backPack->GetAmount(UnitInfo->ResourceInfo->ResourceType) : 0;
  const bool affordable = amount >= UnitInfo->Price;
  const float alpha = affordable ? 1.0f : kFadedAlpha;
  // Set at once rather than by a fade of no length: the check runs after every physics step.
  if (auto* image = _imageToFade.Get()) image->SetAlpha(alpha);
  if (auto* raw = _rawImageToFade.Get()) raw->SetAlpha(alpha);
  if (auto* button = _button.Get()) button->SetInteractable(affordable);
  if (auto* text = _text.Get()) text->SetColor(affordable ? kAffordable : kTooDear);
}

engine::Routine ShopButton::CheckMoney() {
  while (true) {
    // Waits first, since OnShow has just made its own check.
    co_await engine::NextFixedStep();
    CheckAvailability();
  }
}

void ShopButton::OnShow() {
  CheckAvailability();
  StartCoroutine(CheckMoney());
}

void ShopButton::OnHide() { StopAllCoroutines(); }

void ShopButton::OnBuy() {
  engine::Transform& self = transform();
  // Shrinks from the current scale, while the bounce aims at a fixed 1: pressed at 0.9 during a
  // bounce, the button drops to 0.72 and still heads for full size.
  self.SetLocalScale(self.LocalScale() * kPressedScale);
  engine::Tween::Scale(self, engine::Vec3(1.0f), kBounceTime).SetEase(engine::Ease::OutBounce);
  OnShow();
}

}  // namespace Shop
