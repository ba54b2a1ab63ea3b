/*
 * Flies one arrow from launch to hit. SetTarget starts a jump tween and, beside it, a coroutine
 * that turns the model along the path; the tween's completion calls Land, which deals the damage
 * and destroys the arrow.
 */
#include "game/battle/arrow.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/motion/tween.h"
#include "kits/sound/sound_kit.h"

namespace Weapons {

using engine::Vec3;

void Arrow::SetTarget(UnitsBehaviour::IDamageable* enemy, int damage) {
  _damage = damage;
  _target = UnitsBehaviour::HandleOf(enemy);
  MoveTo(enemy);
}

void Arrow::MoveTo(UnitsBehaviour::IDamageable* enemy) {
  if (enemy == nullptr) return;
  const Vec3 at = enemy->Transform().Position();
  const float distance = glm::distance(transform().Position(), at);
  StartCoroutine(RotateWhileMoving());
  const engine::Handle<Arrow> self(this);
  // At the default _step a target 12 units away is reached in 1.2 s.
  engine::Tween::Jump(transform(), at, kJumpPower, 1, distance * _step).OnComplete([self] {
    if (Arrow* arrow = self.Get()) arrow->Land();
  });
}

void Arrow::Land() {
  kits::sound::SoundKit::Play(kits::sound::Cue::ArrowLand);
  // A target destroyed during the flight gives null here, and the arrow just lands.
  if (UnitsBehaviour::IDamageable* target = _target.Get()) target->TakeDamage(_damage);
  engine::Destroy(gameObject());
}

engine::Routine Arrow::RotateWhileMoving() {
  _lastPosition = transform().Position();
  for (;;) {
    co_await engine::EndOfFrame();
    const Vec3 now = transform().Position();
    // _lastPosition moves on only after a turn, so small steps add up: at 0.04 a frame the third
    // frame reaches 0.12 and turns the arrow.
    if (glm::distance(now, _lastPosition) > kMinTurnDistance) {
      // The arrow's model lies along its own y axis.
      transform().SetRotation(engine::LookRotation(now - _lastPosition, engine::kVecUp) * engine::Euler(-90.0f, 0.0f, 0.0f));
      _lastPosition = now;
    }
  }
}

}  // namespace Weapons
