/*
 * Plays the sound and deals the damage in one call, and does neither when DamageFor gives no
 * amount.
 */
#include "game/battle/warrior.h"
#include "kits/sound/sound_kit.h"

namespace UnitsBehaviour::Units {

void Warrior::Attack(IDamageable* enemy) {
  if (enemy == nullptr) return;
  if (auto damage = DamageFor(*enemy)) {
    kits::sound::SoundKit::Play(kits::sound::Cue::SwordHit);
    enemy->TakeDamage(*damage);
  }
}

}  // namespace UnitsBehaviour::Units
