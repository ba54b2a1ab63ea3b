/*
 * Fills, slides and punches a counter row: waking records the resting place and shifts the row
 * aside, and each new count is then compared with the previous one to choose a slide.
 */
#include "game/player/resource_line.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/motion/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace UI::ResourcePanel {

namespace {
constexpr float kSlideTime = 0.5f;
constexpr float kSlideInOvershoot = 0.2f;
constexpr float kPunchTime = 0.2f;
constexpr int kPunchVibrato = 10;
constexpr float kPunchElasticity = 1.0f;
}  // namespace

void ResourceLine::Awake() {
  _amount = GetComponentInChildren<engine::Text>(true);
  auto& rect = engine::RectTransform::Of(gameObject());
  _lineTransform = &rect;
  const engine::Vec2 place = rect.AnchoredPosition();
  _startPosition = {place.x, place.y, 0.0f};
  rect.SetAnchoredPosition(place + engine::Vec2(kHiddenOffset, 0.0f));
}

void ResourceLine::SetAmount(int amount) {
  engine::Text* label = _amount.Get();
  if (label != nullptr) label->SetText(std::to_string(amount));

  if (engine::RectTransform* rect = _lineTransform.Get()) {
    // Only a crossing between zero and a positive count moves the row: counts 0, 5, 3, 0 slide it
    // in at 5, leave it alone at 3 and slide it out at the last 0.
    if (_lastAmount == 0 && amount >= 1) {
      engine::Tween::AnchorPos(*rect, engine::Vec2(_startPosition), kSlideTime)
          .SetEase(engine::Ease::OutBack, kSlideInOvershoot);
    } else if (_lastAmount >= 1 && amount == 0) {
      engine::Tween::AnchorPos(*rect, rect->AnchoredPosition() + engine::Vec2(kHiddenOffset, 0.0f), kSlideTime)
          .SetEase(engine::Ease::OutBack);
    }
  }

  // A count arriving during a punch still changes the text but starts no second punch.
  if (!_isPunchScaled && label != nullptr) {
    _isPunchScaled = true;
    // The row may be gone when the punch ends, so the callback holds a handle and checks it.
    engine::Handle<ResourceLine> self(this);
    engine::Tween::PunchScale(label->transform(), engine::kVecOne, kPunchTime, kPunchVibrato, kPunchElasticity)
        .OnComplete([self] {
          if (ResourceLine* line = self.Get()) line->_isPunchScaled = false;
        });
  }
  // Stored last, because the slide choice above needs the previous count.
  _lastAmount = amount;
}

}  // namespace UI::ResourcePanel
