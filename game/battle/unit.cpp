#include "game/battle/unit.h"

#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/raycast_hit.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/health_bar.h"
#include "framework/flow/communicator.h"
#include "game/battle/bridge.h"
#include "game/level/water.h"

namespace UnitsBehaviour::Units {

using engine::Vec3;
using Tamsel::Scripts::Communicator;

namespace {
// How far below a dead body's box part its look for water reaches.
constexpr float kWaterProbeLength = 1.0f;

bool HasWater(const engine::GameObject& object) { return object.GetComponent<Water>() != nullptr; }

// Writing a pose that is already there would still count as a move and wake the body.
void SetRotationIfChanged(engine::Transform& t, engine::Quat rotation) {
  if (std::abs(glm::dot(t.Rotation(), rotation)) < 1.0f - 1e-7f) t.SetRotation(rotation);
}
}  // namespace

// --- Creation -------------------------------------------------------------------------------

void Unit::Awake() {
  // Units are made in busy frames: the searches share lists that keep their room, and each
  // unit's own lists take their size at once.
  static std::vector<engine::Rigidbody*> bodies;
  static std::vector<engine::Collider*> colliders;
  gameObject().GetComponentsInChildren(bodies, true);
  _ragdollRigidbodies.reserve(bodies.size());
  for (engine::Rigidbody* body : bodies) {
    body->SetIsKinematic(true);
    _ragdollRigidbodies.emplace_back(body);
  }
  if (_unitInfo) {
    _currentHealth = _unitInfo->Health;
  } else {
    engine::Log::Error("unit \"", gameObject().Name(), "\" has no catalogue record; it stays dead");
  }
  // The living unit moves as one body while its ragdoll parts stay frozen.
  _rigidbody = GetComponent<engine::Rigidbody>();
  if (auto* body = _rigidbody.Get()) body->SetIsKinematic(false);
  _animator = GetComponent<engine::Animator>();
  _collider = GetComponent<engine::Collider>();
  gameObject().GetComponentsInChildren(colliders, true);
  _ragdollColliders.reserve(colliders.size());
  for (engine::Collider* c : colliders) {
    if (c == _collider.Get()) continue;
    c->SetEnabled(false);
    _ragdollColliders.emplace_back(c);
  }
  _progressBar = GetComponentInChildren<engine::HealthBar>(true);
  Communicator& hub = Communicator::Instance();
  _hub = &hub;
  hub.OnWin.Subscribe(this, &Unit::OnWin);
  hub.OnLoose.Subscribe(this, &Unit::OnLoose);
  if (auto* bar = _progressBar.Get()) bar->gameObject().SetActive(false);
}

void Unit::OnDestroy() {
  // The hub subscribed to, if it is still there: at teardown it may already be gone (and a
  // search for another, unit by unit, would walk the whole scene each time).
  if (Communicator* hub = _hub.Get()) {
    hub->OnWin.Unsubscribe(this, &Unit::OnWin);
    hub->OnLoose.Unsubscribe(this, &Unit::OnLoose);
  }
}

engine::Transform& Unit::Transform() const { return gameObject().transform(); }

UnitsBehaviour::UnitType Unit::UnitType() const {
  return _unitInfo ? _unitInfo->UnitType : UnitsBehaviour::UnitType::Warrior;
}

// --- Targets, walking and attacking ---------------------------------------------------------

void Unit::Initialize(std::shared_ptr<BattleBehaviour::Bridge> bridge) {
  _bridge = std::move(bridge);
  StartProcess();
}

IDamageable* Unit::GetNearestEnemy() { return _bridge ? _bridge->GetNearestEnemy(*this, PlayerType) : nullptr; }

void Unit::StartProcess() {
  _enemy = HandleOf(GetNearestEnemy());
  StartCoroutine(MoveToward());
}

engine::Routine Unit::MoveToward() {
  for (;;) {
    // The reach test uses the target held before this step; the step then re-targets.
    IDamageable* held = _enemy.Get();
    if (held == nullptr || !held->IsAlive() || !_unitInfo ||
        glm::distance(held->Transform().Position(), transform().Position()) < _unitInfo->AttackDistance)
      break;
    _enemy = HandleOf(GetNearestEnemy());
    if (auto* animator = _animator.Get()) animator->SetBool(Walk, true);
    IDamageable* target = _enemy.Get();
    engine::Rigidbody* body = _rigidbody.Get();
    if (target != nullptr && body != nullptr) {
      const Vec3 direction = engine::SafeNormalize(target->Transform().Position() - transform().Position());
      const Vec3 velocity = body->Velocity();
      if (glm::length(velocity) < _unitInfo->Speed) {
        // The push of one step, then the clamp: a force added here would only act in the next
        // step, after the clamp had read the old velocity, and the unit would run past Speed.
        Vec3 pushed = velocity + direction * (kWalkAcceleration * static_cast<float>(engine::Time::FixedDeltaTime()));
        if (glm::length(pushed) > _unitInfo->Speed) pushed = glm::normalize(pushed) * _unitInfo->Speed;
        body->SetVelocity(pushed);
      }
    }
    co_await engine::NextFixedStep();
  }
  if (auto* animator = _animator.Get()) animator->SetBool(Walk, false);
  StartCoroutine(StartAttack(_enemy));
}

engine::Routine Unit::StartAttack(engine::Handle<IDamageable> enemy) {
  IDamageable* target = enemy.Get();
  if (target != nullptr && target->IsAlive()) {
    _enemy = enemy;
    OnStartAttack();
    if (auto* animator = _animator.Get()) animator->SetBool(Attacking, true);
    co_await engine::WaitForSeconds(_unitInfo->AttackTime);
  } else {
    // Nothing alive to fight (the lane's answer is a dead or missing tower): the walk would hand
    // straight back, so wait a step in between rather than spin.
    co_await engine::NextFixedStep();
  }
  StartProcess();
}

std::optional<int> Unit::DamageFor(const IDamageable& enemy) const {
  if (!_unitInfo) return std::nullopt;
  auto damage = _unitInfo->GetDamageAmount(enemy.UnitType());
  if (!damage) {
    engine::Log::Error("unit \"", gameObject().Name(), "\": ", damage.ErrorMessage(), "; the hit deals no damage");
    return std::nullopt;
  }
  return damage.Value();
}

// --- Every frame ----------------------------------------------------------------------------

void Unit::Update() {
  engine::Transform& t = transform();
  const Vec3 position = t.Position();
  if (position.y < kFallLimit) {
    Die();
    engine::DestroyImmediate(gameObject());
    return;
  }
  // Upright (heading kept, tilt removed), then facing a living target. Only the last of the two
  // turns shows, so the pose is written once, and the upright one is worked out only when no
  // target turns the unit.
  if (IDamageable* target = _enemy.Get(); target != nullptr && target->IsAlive()) {
    // Facing the target about the vertical only: a unit on a bridge end looking down at a
    // tower's foot would otherwise lean its body into the tower and stick there.
    Vec3 toward = target->Transform().Position() - position;
    toward.y = 0.0f;
    if (glm::length(toward) > 1e-5f) {
      SetRotationIfChanged(t, engine::LookRotation(toward, engine::kVecUp));
      return;
    }
  }
  SetRotationIfChanged(t, engine::Euler(0.0f, t.EulerAngles().y, 0.0f));
}

// --- Damage and death -----------------------------------------------------------------------

void Unit::TakeDamage(int damage) {
  if (_currentHealth <= 0) return;
  _currentHealth -= damage;
  // A real division: a killing hit sets the bar below 0 for an instant.
  if (auto* bar = _progressBar.Get())
    bar->UpdateBar(static_cast<float>(_currentHealth) / static_cast<float>(_unitInfo->Health), 0.0f, 1.0f);
  if (_currentHealth <= 0) {
    _currentHealth = 0;
    Die();
    return;
  }
  if (auto* bar = _progressBar.Get()) bar->gameObject().SetActive(true);
  ShowHitEffect();
}

void Unit::ShowHitEffect() {
  if (_effectsOnHit.empty()) {
    engine::Log::Error("unit \"", gameObject().Name(), "\" has no hit effects to show");
    return;
  }
  const auto pick = static_cast<size_t>(engine::Random::Range(0, static_cast<int>(_effectsOnHit.size())));
  engine::GameObject& effect =
      engine::Instantiate(_effectsOnHit[pick], transform().Position() + Vec3(0.0f, 1.0f, 0.0f), engine::kQuatIdentity);
  engine::Destroy(effect, kEffectLifetime);
}

void Unit::Die() {
  // Death runs once, whatever reaches it first (a killing hit, water, a fall).
  if (_dead) return;
  _dead = true;
  _currentHealth = 0;
  if (auto* bar = _progressBar.Get()) bar->gameObject().SetActive(false);
  StopAllCoroutines();
  if (auto* body = _rigidbody.Get()) engine::Destroy(*body);
  if (auto* animator = _animator.Get()) animator->SetEnabled(false);
  if (auto* collider = _collider.Get()) collider->SetEnabled(false);
  for (auto& c : _ragdollColliders)
    if (auto* collider = c.Get()) collider->SetEnabled(true);
  const Vec3 centre = transform().Position() + Vec3(-1.0f, 0.5f, 0.0f);
  for (auto& b : _ragdollRigidbodies)
    if (auto* body = b.Get()) {
      body->SetIsKinematic(false);
      body->SetVelocity(Vec3(0.0f));
      body->AddExplosionForce(50.0f, centre, 3.0f, 1.0f, engine::ForceMode::Impulse);
    }
  SetLayersForAllParts(kDeadUnitLayer);
  if (_bridge) _bridge->Remove(*this);
  engine::Destroy(gameObject(), kBodyLifetime);
  StartCoroutine(WaitForWater());
}

void Unit::SetLayersForAllParts(int layerNumber) {
  static std::vector<engine::Transform*> open;  // keeps its room from one death to the next
  open.assign(1, &transform());
  while (!open.empty()) {
    engine::Transform* t = open.back();
    open.pop_back();
    if (!t->gameObject().ActiveInHierarchy()) continue;
    t->gameObject().SetLayer(layerNumber);
    for (engine::Transform* child : t->Children()) open.push_back(child);
  }
}

engine::Routine Unit::WaitForWater() {
  engine::BoxCollider* box = GetComponentInChildren<engine::BoxCollider>();
  const engine::Handle<engine::GameObject> part(box != nullptr ? &box->gameObject() : nullptr);
  for (;;) {
    engine::GameObject* followed = part.Get();
    if (followed == nullptr) co_return;
    const engine::Vec3 from = followed->transform().Position();
    engine::RaycastHit hit;
    if (Water::MayLieBelow(from, kWaterProbeLength) &&
        engine::Physics::Raycast(from, engine::kVecDown, hit, kWaterProbeLength) && HasWater(hit.gameObject())) {
      if (_waterSplash) {
        engine::GameObject& splash = engine::Instantiate(_waterSplash, hit.point, engine::Euler(90.0f, 0.0f, 0.0f));
        engine::Destroy(splash, kEffectLifetime);
      }
      co_return;
    }
    co_await engine::NextFixedStep();
  }
}

void Unit::OnCollisionEnter(const engine::Collision& collision) {
  // A living unit pushed off the bridge drowns.
  if (collision.collider != nullptr && HasWater(collision.gameObject())) Die();
}

// --- End of the level -------------------------------------------------------------------------

void Unit::OnWin() {
  StopAllCoroutines();
  if (PlayerType == UnitsBehaviour::PlayerType::Enemy) {
    TakeDamage(1000);
  } else {
    // The winners stand where they are, rather than slide on from their last step.
    if (auto* animator = _animator.Get()) animator->SetBool(Walk, false);
    if (auto* body = _rigidbody.Get()) body->SetVelocity({0.0f, body->Velocity().y, 0.0f});
  }
}

void Unit::OnLoose() {
  StopAllCoroutines();
  TakeDamage(1000);
}

}  // namespace UnitsBehaviour::Units
