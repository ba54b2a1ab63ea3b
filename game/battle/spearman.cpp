#include "game/battle/spearman.h"

namespace UnitsBehaviour::Units {

void Spearman::Attack(IDamageable* enemy) {
  if (enemy == nullptr) return;
  if (auto damage = DamageFor(*enemy)) enemy->TakeDamage(*damage);
}

}  // namespace UnitsBehaviour::Units
