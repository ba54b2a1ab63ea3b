#pragma once
// The base of every fighting unit (Warrior, Spearman, Archer add how an attack starts and how a
// hit lands). A unit is created at a tower and started on the tower's lane (Initialize); from
// then on it walks toward the lane's nearest living opponent (or the opponent tower), stops
// within reach, attacks in cycles of its record's AttackTime, and when its health runs out it
// collapses as a ragdoll, leaves its lane and vanishes 5 seconds later. At the end of a level it
// stops; the losing side's units collapse.
//
// The template's hierarchy provides: on the unit's own object a Rigidbody, a collider and an
// Animator (bool parameters "Walk" and "Attack"; the attack clip raises AttackFromAnimation
// once per cycle, see TestAnimatorFix); ragdoll parts, each with a Rigidbody and a collider, at
// least one of them a BoxCollider; a HealthBar.
//
// Three sources interleave on one unit: the per-frame work (Update), its routines (walk after
// every physics step, attack after AttackTime, water after every physics step) and the hit from
// the animation event, which uses whatever target the unit holds at that moment.

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/prefab.h"
#include "engine/core/routine.h"
#include "engine/motion/animator.h"
#include "engine/physics/contact_receiver.h"
#include "game/battle/damageable.h"
#include "game/battle/unit_info.h"
#include "game/physics_layers.h"

namespace Tamsel::Scripts {
class Communicator;
}

namespace engine {
class Collider;
class HealthBar;
class Rigidbody;
}  // namespace engine
namespace BattleBehaviour {
class Bridge;
}

namespace UnitsBehaviour::Units {

class Unit : public engine::Component, public IDamageable, public engine::ContactReceiver {
 public:
  /// The physics layer every part of a dead unit moves to.
  static constexpr int kDeadUnitLayer = Layers::kDeadUnit;
  /// Per second squared, whatever the body's mass: how hard a walking unit speeds up.
  static constexpr float kWalkAcceleration = 90.0f;
  /// How long a dead body lies before it goes, and how long a hit effect or splash lasts.
  static constexpr double kBodyLifetime = 5.0;
  static constexpr double kEffectLifetime = 5.0;
  /// Below this height a unit dies and goes at once.
  static constexpr float kFallLimit = -10.0f;

  /// Ids of the animator's bool parameters "Walk" and "Attack".
  static inline const int Walk = engine::Animator::StringToHash("Walk");
  static inline const int Attacking = engine::Animator::StringToHash("Attack");

  // Scene data, set by the template.
  UnitsBehaviour::PlayerType PlayerType = UnitsBehaviour::PlayerType::Player;
  std::shared_ptr<const UnitInfo> _unitInfo;
  /// One is shown at random on every hit the unit survives; must hold at least one.
  std::vector<engine::Prefab> _effectsOnHit;
  /// Shown where a dead unit's body reaches water.
  engine::Prefab _waterSplash;

  /// The current target; read by the animation-event forwarder when a hit lands.
  engine::Handle<IDamageable> _enemy;

  /// Stores the lane and starts the unit: target, then walk. Called by the lane.
  void Initialize(std::shared_ptr<BattleBehaviour::Bridge> bridge);

  /// Delivers one hit to `enemy` (at once, or as a launched arrow).
  virtual void Attack(IDamageable* enemy) = 0;

  // IDamageable.
  void TakeDamage(int damage) override;
  bool IsAlive() const override { return _currentHealth > 0; }
  engine::Transform& Transform() const override;
  UnitsBehaviour::UnitType UnitType() const override;

  int CurrentHealth() const { return _currentHealth; }
  BattleBehaviour::Bridge* Lane() const { return _bridge.get(); }

 protected:
  /// Called once at the start of every attack cycle.
  virtual void OnStartAttack() = 0;

  /// The damage of one hit on `enemy` from the record; none (the data error logged) when the
  /// damage table has no entry for the enemy's kind, and then no hit is dealt.
  std::optional<int> DamageFor(const IDamageable& enemy) const;

  /// Creation: freezes the ragdoll, finds its parts, subscribes to the hub's win and loss,
  /// hides the health bar. The whole template copy exists and its colliders and bodies are in
  /// the physics world.
  void Awake() override;
  void OnDestroy() override;
  /// Keeps the unit upright, kills it below kFallLimit, and turns it toward a living target.
  void Update() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  void StartProcess();
  IDamageable* GetNearestEnemy();
  engine::Routine MoveToward();
  engine::Routine StartAttack(engine::Handle<IDamageable> enemy);
  engine::Routine WaitForWater();
  void Die();
  void SetLayersForAllParts(int layerNumber);
  void ShowHitEffect();
  void OnWin();
  void OnLoose();

  std::shared_ptr<BattleBehaviour::Bridge> _bridge;
  int _currentHealth = 0;
  bool _dead = false;
  engine::Handle<engine::Animator> _animator;
  engine::Handle<engine::Rigidbody> _rigidbody;
  engine::Handle<engine::Collider> _collider;
  std::vector<engine::Handle<engine::Rigidbody>> _ragdollRigidbodies;
  std::vector<engine::Handle<engine::Collider>> _ragdollColliders;
  engine::Handle<engine::HealthBar> _progressBar;
  engine::Handle<Tamsel::Scripts::Communicator> _hub;  // subscribed to at Awake
};

}  // namespace UnitsBehaviour::Units
