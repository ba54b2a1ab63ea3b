#include "game/battle/archer.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "game/battle/arrow.h"
#include "kits/sound/sound_kit.h"

namespace UnitsBehaviour::Units {

void Archer::OnStartAttack() {
  engine::GameObject* point = _arrowSpawnPoint.Get();
  if (point == nullptr || !_arrowPrefab) {
    engine::Log::Error("archer \"", gameObject().Name(), "\" has no arrow spawn point or arrow template");
    return;
  }
  engine::GameObject& copy =
      engine::Instantiate(_arrowPrefab, point->transform().Position(), engine::kQuatIdentity, &point->transform());
  // The arrow template is authored at a hundred times its size in the hand.
  copy.transform().SetLocalScale(copy.transform().LocalScale() / 100.0f);
  copy.transform().SetLocalRotation(engine::kQuatIdentity);
  _arrow = copy.GetComponent<Weapons::Arrow>();
}

void Archer::Attack(IDamageable* enemy) {
  Weapons::Arrow* arrow = _arrow.Get();
  if (arrow == nullptr || enemy == nullptr) return;
  arrow->transform().SetParent(nullptr, true);
  _arrow.Reset();
  // A damage table without the target's kind: the arrow is let go but never shot.
  kits::sound::SoundKit::Play(kits::sound::Cue::ArrowRelease);
  if (auto damage = DamageFor(*enemy)) arrow->SetTarget(enemy, *damage);
}

}  // namespace UnitsBehaviour::Units
