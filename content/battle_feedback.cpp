/*
 * Polls health in LateUpdate and turns changes into visuals: HitFlash compares each reading with
 * the one before, TowerFall waits for zero, and DustCloud starts its tweens once. The first two
 * only read the unit or tower, so they need no call from it.
 */
#include "content/battle_feedback.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/motion/tween.h"
#include "engine/view/mesh_renderer.h"
#include "game/battle/damageable.h"
#include "game/battle/shop_tower.h"
#include "game/battle/unit.h"

namespace content {

// The health of the unit or tower on this object, or -1 without one.
int HitFlash::Health() {
  if (const auto* unit = _unit.Get(gameObject())) return unit->CurrentHealth();
  if (const auto* tower = _tower.Get(gameObject())) return tower->CurrentHealth();
  return -1;
}

void HitFlash::LateUpdate() {
  const int health = Health();
  if (_flashLeft > 0.0f) {
    _flashLeft -= static_cast<float>(engine::Time::DeltaTime());
    if (_flashLeft <= 0.0f) SetLit(false);
  }
  // Healing, a killing blow and the first reading (_health still -1) light nothing. A hit during a
  // flash only restarts the timer, since lighting again would record the raised emission as the
  // one to restore.
  if (_health >= 0 && health >= 0 && health < _health && health > 0) {
    if (_flashLeft <= 0.0f) SetLit(true);
    _flashLeft = kFlashTime;
  }
  _health = health;
}

void HitFlash::SetLit(bool lit) {
  if (lit) {
    _lit.clear();
    gameObject().GetComponentsInChildren(_renderers);
    for (engine::MeshRenderer* r : _renderers) {
      _lit.push_back({r, r->Emission()});
      r->SetEmission(r->Emission() + kFlash);
    }
    return;
  }
  // Goes through handles because a renderer may be destroyed while lit.
  for (const Lit& l : _lit)
    if (engine::MeshRenderer* r = l.renderer.Get()) r->SetEmission(l.emission);
  _lit.clear();
}

void TowerFall::LateUpdate() {
  if (_fallen) return;
  const auto* tower = _tower.Get(gameObject());
  // With no effect set, _fallen stays false and the check simply repeats.
  if (tower == nullptr || tower->CurrentHealth() > 0 || !_effect) return;
  _fallen = true;
  engine::GameObject& effect = engine::Instantiate(_effect, transform().Position(), engine::kQuatIdentity);
  engine::Destroy(effect, kEffectLifetime);
}

void DustCloud::Start() {
  for (engine::Transform* child : transform().Children()) {
    engine::GameObject& puff = child->gameObject();
    // Targets build on each puff's own start: with growth 3, a scale of 0.5 ends at 1.5.
    engine::Tween::Scale(puff.transform(), puff.transform().LocalScale() * growth, duration).SetEase(engine::Ease::OutCubic);
    engine::Tween::LocalMoveY(puff.transform(), puff.transform().LocalPosition().y + rise, duration)
        .SetEase(engine::Ease::OutQuad);
    if (auto* look = puff.GetComponent<engine::MeshRenderer>())
      engine::Tween::Fade(*look, 0.0f, duration).SetEase(engine::Ease::InQuad);
  }
}

}  // namespace content
