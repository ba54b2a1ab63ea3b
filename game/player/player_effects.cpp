/*
 * Sequences the landing in one coroutine started on every activation: a short delay, a downward
 * probe repeated each fixed step, a wait for the motor's stable grounding, then feedback and the
 * joystick. Components are fetched once in Awake, and all but the motor may be absent without
 * halting the sequence.
 */
#include "game/player/player_effects.h"

#include "engine/core/game_object.h"
#include "engine/physics/character_motor.h"
#include "engine/physics/physics.h"
#include "kits/haptics/feedback_player.h"
#include "kits/haptics/haptics.h"

namespace UnitsBehaviour::Player {

namespace {
constexpr double kFirstProbeDelay = 0.1;
constexpr double kSecondPulseDelay = 0.2;
}  // namespace

void PlayerEffects::Awake() {
  _feedback = GetComponent<kits::haptics::FeedbackPlayer>();
  _animator = GetComponent<engine::Animator>();
  _characterMotor = GetComponent<engine::CharacterMotor>();
}

void PlayerEffects::OnEnable() { StartCoroutine(EffectApplier()); }

// Probes along the character's own down axis. With a threshold of 2, a hit at 5 keeps the fall
// going and one at 1.5 ends it; a miss returns false and ends it too.
bool PlayerEffects::HighAboveGround() const {
  engine::RaycastHit hit;
  const engine::Transform& self = transform();
  return engine::Physics::Raycast(self.Position(), -self.Up(), hit, kProbeLength, kTileLayerMask) &&
         hit.distance > _distanceToStartEffects;
}

engine::Routine PlayerEffects::EffectApplier() {
  co_await engine::WaitForSeconds(kFirstProbeDelay);
  while (HighAboveGround()) co_await engine::NextFixedStep();

  if (engine::Animator* animator = _animator.Get()) animator->SetBool(Falling, false);
  const engine::Handle<engine::CharacterMotor> motor = _characterMotor;
  // An empty motor handle keeps this condition false, so neither the feedback nor the joystick
  // would follow.
  co_await engine::WaitUntil([motor] { return motor && motor->GroundingStatus().isStableOnGround; });

  if (kits::haptics::FeedbackPlayer* feedback = _feedback.Get()) feedback->Play();
  kits::haptics::Haptics::Play(kits::haptics::HapticType::LightImpact);
  co_await engine::WaitForSeconds(kSecondPulseDelay);

  kits::haptics::Haptics::Play(kits::haptics::HapticType::MediumImpact);
  if (engine::GameObject* joystick = _joystick.Get()) joystick->SetActive(true);
}

}  // namespace UnitsBehaviour::Player
