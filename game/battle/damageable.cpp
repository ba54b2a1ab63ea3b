/*
 * Makes target handles whose existence check runs through the engine::Object side of the
 * interface.
 */
#include "game/battle/damageable.h"

namespace UnitsBehaviour {

engine::Handle<IDamageable> HandleOf(IDamageable* target) {
  if (target == nullptr) return {};
  return engine::Handle<IDamageable>(target, dynamic_cast<const engine::Object*>(target));
}

}  // namespace UnitsBehaviour
