/*
 * Turns a named animation message into an attack by the unit found beside it at Awake.
 */
#include "game/battle/test_animator_fix.h"

#include "engine/core/game_object.h"
#include "engine/motion/animator.h"
#include "game/battle/unit.h"

namespace UnitsBehaviour::Units {

void TestAnimatorFix::Awake() {
  _unit = GetComponent<Unit>();
  RegisterMessage("AttackFromAnimation", [this] { AttackFromAnimation(); });
}

void TestAnimatorFix::AttackFromAnimation() {
  Unit* unit = _unit.Get();
  if (unit == nullptr) return;
  // Cleared before the hit; the unit's next attack cycle sets it again.
  if (auto* animator = GetComponent<engine::Animator>()) animator->SetBool(Unit::Attacking, false);
  unit->Attack(unit->_enemy.Get());
}

}  // namespace UnitsBehaviour::Units
