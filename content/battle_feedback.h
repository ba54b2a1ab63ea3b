#pragma once
// Feedback in the fight that changes nothing in it: a unit flashes when hit, and a tower's fall
// throws out stones and a cloud of dust beside it while the tower sinks as before.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/prefab.h"

namespace engine {
class MeshRenderer;
}
namespace UnitsBehaviour {
class IDamageable;
namespace Units {
class Unit;
}
}  // namespace UnitsBehaviour
namespace BattleBehaviour {
class ShopTower;
}

namespace content {

/// Watches the health of the damageable on its object (a unit or a tower) and lights up every
/// shape below it for a moment after each hit it survives.
class HitFlash final : public engine::Component {
 public:
  static constexpr float kFlashTime = 0.12f;
  static constexpr engine::Vec3 kFlash{0.55f, 0.5f, 0.45f};

  bool Flashing() const { return _flashLeft > 0.0f; }

 protected:
  void LateUpdate() override;

 private:
  struct Lit {
    engine::Handle<engine::MeshRenderer> renderer;
    engine::Vec3 emission{0.0f};
  };
  void SetLit(bool lit);
  int Health();

  engine::CachedComponent<UnitsBehaviour::Units::Unit> _unit;
  engine::CachedComponent<BattleBehaviour::ShopTower> _tower;
  int _health = -1;
  float _flashLeft = 0.0f;
  std::vector<Lit> _lit;
  std::vector<engine::MeshRenderer*> _renderers;  // SetLit's, kept
};

/// On a tower: when its health first reaches zero, the fall effect appears beside it.
class TowerFall final : public engine::Component {
 public:
  /// Scene data: the effect, destroyed `kEffectLifetime` seconds after it appears.
  engine::Prefab _effect;
  static constexpr float kEffectLifetime = 4.0f;

  bool Fallen() const { return _fallen; }

 protected:
  void LateUpdate() override;

 private:
  bool _fallen = false;
  engine::CachedComponent<BattleBehaviour::ShopTower> _tower;  // asked every frame until it falls
};

/// Children that swell, rise a little and fade away over `duration` (a cloud of dust).
class DustCloud final : public engine::Component {
 public:
  float duration = 1.6f;
  float growth = 3.0f;
  float rise = 1.2f;

 protected:
  void Start() override;
};

}  // namespace content
