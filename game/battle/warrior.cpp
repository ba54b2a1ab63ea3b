#include "game/battle/warrior.h"

namespace UnitsBehaviour::Units {

void Warrior::Attack(IDamageable* enemy) {
  if (enemy == nullptr) return;
  if (auto damage = DamageFor(*enemy)) enemy->TakeDamage(*damage);
}

}  // namespace UnitsBehaviour::Units
