/*
 * Carries a mined piece through two phases in one coroutine: physics moves it first, then its
 * position is written directly every frame. InitializeFromMining stores the target and starts
 * MovePart, which awaits MoveTo before it credits the backpack and destroys the object.
 */
#include "game/player/mining_piece.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "game/player/back_pack.h"
#include "kits/sound/sound_kit.h"

namespace ResourceBehaviour {

void MiningPiece::Awake() {
  _rigidbody = GetComponent<engine::Rigidbody>();
  _collider = GetComponent<engine::BoxCollider>();
}

void MiningPiece::InitializeFromMining(engine::Transform& endPoint, engine::Vec3 direction) {
  _endPoint = &endPoint.gameObject();
  StartCoroutine(MovePart(direction));
}

engine::Routine MiningPiece::MovePart(engine::Vec3 direction) {
  // An impulse of direction times the mass changes the velocity by exactly `direction`.
  if (engine::Rigidbody* body = _rigidbody.Get()) body->AddForce(direction * body->Mass(), engine::ForceMode::Impulse);
  co_await engine::WaitForSeconds(_flyTime);

  // From here MoveTo sets the position, so the body must stop answering to forces and the box must
  // stop colliding on the way.
  if (engine::Rigidbody* body = _rigidbody.Get()) body->SetIsKinematic(true);
  if (engine::BoxCollider* box = _collider.Get()) box->SetEnabled(false);
  co_await MoveTo(_endPoint, _revertTime);

  // Add ignores the unit when no game is being played, but the piece is destroyed either way.
  if (UnitsBehaviour::Player::BackPack* backPack = UnitsBehaviour::Player::BackPack::Instance.Get())
    backPack->Add(ResourceType, 1);
  kits::sound::SoundKit::Play(kits::sound::Cue::PieceToBackpack);
  engine::Destroy(gameObject());
}

engine::Routine MiningPiece::MoveTo(engine::Handle<engine::GameObject> endPoint, float time) {
  const double start = engine::Time::GameTime();
  const engine::Vec3 from = transform().Position();
  engine::Vec3 to = endPoint ? endPoint->transform().Position() : from;
  // `from` stays fixed while `to` follows the target. With a time of 0.5, the piece is at 0.4 of
  // the line after 0.2 s. A time of zero skips the loop, and with it the division.
  while (engine::Time::GameTime() - start < time) {
    if (endPoint) to = endPoint->transform().Position();
    const float fraction = std::clamp(static_cast<float>((engine::Time::GameTime() - start) / time), 0.0f, 1.0f);
    transform().SetPosition(engine::Lerp(from, to, fraction));
    co_await engine::NextFrame();
  }
  if (endPoint) to = endPoint->transform().Position();
  transform().SetPosition(to);
}

}  // namespace ResourceBehaviour
