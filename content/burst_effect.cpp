/*
 * Starts two tweens of equal duration on each piece, one moving it to its end position and one
 * shrinking it to nothing.
 */
#include "content/burst_effect.h"

#include "engine/core/game_object.h"
#include "engine/motion/tween.h"

namespace content {

void BurstEffect::Start() {
  for (const Piece& piece : pieces)
    if (engine::GameObject* object = piece.object.Get()) {
      engine::Tween::LocalMove(object->transform(), piece.travel, duration).SetEase(engine::Ease::OutCubic);
      engine::Tween::Scale(object->transform(), 0.0f, duration).SetEase(engine::Ease::InQuad);
    }
}

}  // namespace content
