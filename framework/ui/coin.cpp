/*
 * Flies a coin in two tweens, each completion callback starting the next step: sidestep, flight to
 * the wallet, arrival. Awake draws the random values that the later steps read.
 */
#include "framework/ui/coin.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/motion/tween.h"
#include "framework/flow/utils.h"
#include "kits/sound/sound_kit.h"

namespace Tamsel::UI::Scripts::CoinsBehaviour {

void Coin::Awake() {
  _sideDirection = engine::SafeNormalize(Tamsel::Scripts::Utils::SetZ(engine::Random::OnUnitSphere(), 0.0f));
  // Used as the duration of the second flight in seconds, so a smaller value makes a faster coin.
  _speedCoefficient = engine::Random::Range(0.6f, 1.0f);
  transform().SetRotation(engine::Euler(0.0f, 0.0f, static_cast<float>(engine::Random::Range(-90, 90))));
}

void Coin::Initialize(engine::Vec3 mainCoinPosition, int32_t amount) {
  _mainCoinPosition = mainCoinPosition;
  _moneyAmount = amount;
  // The callback holds a handle, not this, so a coin destroyed in mid-flight is skipped.
  const engine::Handle<Coin> self(this);
  engine::Tween::Move(transform(), transform().Position() + _sideDirection, kSideSeconds).OnComplete([self] {
    if (Coin* coin = self.Get()) coin->FlyToWallet();
  });
}

void Coin::FlyToWallet() {
  const engine::Handle<Coin> self(this);
  engine::Tween::Move(transform(), _mainCoinPosition, _speedCoefficient)
      .SetEase(engine::Ease::InBack)
      .OnComplete([self] {
        if (Coin* coin = self.Get()) coin->Arrive();
      });
}

void Coin::Arrive() {
  kits::sound::SoundKit::Play(kits::sound::Cue::CoinToWallet);
  // Paid before the object is destroyed, so whoever waits for the coin to vanish finds its value
  // already delivered.
  OnGetCoin.Invoke(_moneyAmount);
  OnGetCoin.Clear();
  engine::Destroy(gameObject());
}

}  // namespace Tamsel::UI::Scripts::CoinsBehaviour
