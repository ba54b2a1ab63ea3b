#include "game/battle/warrior.h"
#include "kits/sound/sound_kit.h"

namespace UnitsBehaviour::Units {

void Warrior::Attack(IDamageable* enemy) {
  if (enemy == nullptr) return;
  if (auto damage = DamageFor(*enemy)) {
    sound::SoundKit::Play(sound::Cue::SwordHit);
    enemy->TakeDamage(*damage);
  }
}

}  // namespace UnitsBehaviour::Units
