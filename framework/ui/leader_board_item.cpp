/*
 * Fills one leaderboard row and animates it in and out along x. Initialize puts the row outside,
 * then slides it to x = 0; for the local player's row the end of that slide starts the glow. Close
 * reuses the stored place to stagger the exit, so Initialize has to come first.
 */
#include "framework/ui/leader_board_item.h"

#include "engine/core/transform.h"
#include "engine/motion/tween.h"

namespace Tamsel::UI::Scripts {

namespace {
constexpr float kSlideSeconds = 0.8f;
constexpr float kGlowGrowSeconds = 0.5f;
constexpr float kGlowTurnSeconds = 4.0f;
}  // namespace

void LeaderBoardItem::SetParts(engine::Text* playerName, engine::Text* score, engine::GameObject* glow,
                               engine::GameObject* bigNumber, engine::Text* placeNumber) {
  _playerName = playerName;
  _score = score;
  _glow = glow;
  _bigNumber = bigNumber;
  _placeNumber = placeNumber;
}

void LeaderBoardItem::Awake() { _background = GetComponent<engine::Image>(); }

void LeaderBoardItem::Initialize(const std::string& playerName, int32_t score, int32_t place, bool isPlayer,
                                 const RowBackground& backgroundImage) {
  _place = place;
  if (engine::Image* background = _background.Get()) {
    background->SetSprite(backgroundImage.sprite);
    background->SetColor(backgroundImage.color);
  }
  if (engine::Text* label = _playerName.Get()) label->SetText(playerName);
  if (engine::Text* label = _score.Get()) label->SetText(std::to_string(score));

  engine::Transform& t = transform();
  engine::Vec3 position = t.Position();
  // Only x jumps outside, so the slide starts from there even if the row was already on screen,
  // and its height is kept.
  position.x = kOutsideX;
  t.SetPosition(position);

  // Just the first three places switch between big and plain number; lower rows leave these parts
  // as the scene has them.
  if (place >= 0 && place <= 2) {
    if (engine::GameObject* big = _bigNumber.Get()) big->SetActive(isPlayer);
    if (engine::Text* number = _placeNumber.Get()) number->gameObject().SetActive(!isPlayer);
    if (engine::GameObject* glow = _glow.Get()) {
      glow->SetActive(isPlayer);
      // Zero scale lets StartGlow grow it from nothing, also when the row is filled again.
      glow->transform().SetLocalScale(engine::kVecZero);
    }
  }

  const engine::Handle<LeaderBoardItem> self(this);
  // Rows start together but lower ones take longer: place 0 arrives after 0.8 s, place 7 after 1.5
  // s.
  engine::Tween::MoveX(t, 0.0f, static_cast<float>(place) / 10.0f + kSlideSeconds)
      .SetEase(engine::Ease::OutBack)
      .OnComplete([self, isPlayer] {
        LeaderBoardItem* item = self.Get();
        if (item != nullptr && isPlayer && item->_glow) item->StartGlow();
      });
}

void LeaderBoardItem::StartGlow() {
  // Used without a check here; the caller has just tested the handle.
  engine::Transform& glow = _glow->transform();
  engine::Tween::Scale(glow, 1.0f, kGlowGrowSeconds);
  // Linear easing and a full turn make each restart seamless, since 360 degrees looks the same as
  // 0.
  engine::Tween::Rotate(glow, {0.0f, 0.0f, 360.0f}, kGlowTurnSeconds, engine::RotateMode::FullTurn)
      .SetEase(engine::Ease::Linear)
      .SetLoops(-1, engine::LoopType::Restart);
}

void LeaderBoardItem::Close() {
  // Stops a slide-in that is still running, or two tweens would both drive x.
  engine::Tween::Kill(transform());
  // Here the place delays the start instead of stretching the slide: place 3 waits 0.3 s, then
  // takes the usual 0.8 s.
  engine::Tween::MoveX(transform(), kOutsideX, kSlideSeconds)
      .SetDelay(static_cast<float>(_place) / 10.0f)
      .SetEase(engine::Ease::InBack);
}

}  // namespace Tamsel::UI::Scripts
