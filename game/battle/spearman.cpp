/*
 * Deals a spear hit in one call, playing the sound only when the record yields damage.
 */
#include "game/battle/spearman.h"
#include "kits/sound/sound_kit.h"

namespace UnitsBehaviour::Units {

void Spearman::Attack(IDamageable* enemy) {
  if (enemy == nullptr) return;
  if (auto damage = DamageFor(*enemy)) {
    kits::sound::SoundKit::Play(kits::sound::Cue::SpearHit);
    enemy->TakeDamage(*damage);
  }
}

}  // namespace UnitsBehaviour::Units
