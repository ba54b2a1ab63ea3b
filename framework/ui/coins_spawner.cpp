/*
 * Turns an amount of money into flying coins and credits each share when its coin lands. Every way
 * of spawning ends in one splitting routine, and each coin reports back through its event.
 * Win-screen coins are also kept in a list, which a routine watches before it asks the hub for the
 * next level. The pending amount is reduced at launch, while the balance grows only on landing.
 */
#include "framework/ui/coins_spawner.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/runtime.h"
#include "engine/view/camera.h"
#include "framework/flow/communicator.h"
#include "framework/ui/money.h"

namespace Tamsel::UI::Scripts::CoinsBehaviour {

void CoinsSpawner::Awake() {
  Instance = this;
  _rectTransform = &engine::RectTransform::Of(gameObject());
}

void CoinsSpawner::SetParts(engine::Prefab coinPrefab, engine::GameObject* mainCoin,
                            engine::GameObject* coinStartPosition) {
  _coinPrefab = std::move(coinPrefab);
  _mainCoin = mainCoin;
  _coinStartPosition = coinStartPosition;
}

void CoinsSpawner::Spawn(int32_t moneyAmount, bool shouldWaitTillEnd) { SpawnCoins(moneyAmount, shouldWaitTillEnd, nullptr); }

void CoinsSpawner::Spawn(int32_t moneyAmount, engine::Vec3 position) {
  engine::Vec2 local{0.0f};
  const engine::Camera* main = engine::Camera::Main();
  engine::RectTransform* rect = _rectTransform.Get();
  if (main != nullptr && rect != nullptr) {
    // Two steps: the main camera turns the world position into a screen point, then the rect turns
    // that into its own local point. If the second step fails, the zero point stays.
    const engine::Vec3 screen = main->WorldToScreenPoint(position);
    const engine::Camera* uiCamera = nullptr;
    for (engine::Camera* camera : engine::FindObjectsOfType<engine::Camera>())
      if (!camera->gameObject().CompareTag(engine::Camera::kMainCameraTag)) {
        uiCamera = camera;
        break;
      }
    if (auto point = rect->ScreenPointToLocalPoint({screen.x, screen.y}, uiCamera)) local = *point;
  }
  SpawnCoins(moneyAmount, false, &local);
}

void CoinsSpawner::SpawnCoins(int32_t moneyAmount, bool shouldWaitTillEnd, const engine::Vec2* localPoint) {
  // A zero or negative amount gives no coins. For 100, n is 35 and per is 2: 34 coins carry 68 and
  // the last carries 32. For 20, each of 20 coins carries 1.
  const int32_t n = std::clamp(moneyAmount, 0, MaximalCoinsCount);
  if (n == 0) return;
  if (!_coinPrefab) {
    // No coins to fly: the value still reaches the balance.
    engine::Log::Error("CoinsSpawner: no coin template; ", moneyAmount, " coins are added at once");
    OnGetCoin(moneyAmount);
    return;
  }
  const int32_t per = moneyAmount / n;
  int32_t remaining = moneyAmount;
  const engine::GameObject* start = _coinStartPosition.Get();
  const engine::Vec3 from = start != nullptr ? start->transform().Position() : transform().Position();
  const engine::GameObject* wallet = _mainCoin.Get();
  // Without a wallet icon the coins return to their starting point, and still pay on landing.
  const engine::Vec3 target = wallet != nullptr ? wallet->transform().Position() : from;
  for (int32_t k = n; k >= 1; --k) {
    engine::GameObject& object = engine::Instantiate(_coinPrefab, from, engine::kQuatIdentity, &transform());
    Coin* coin = object.GetComponent<Coin>();
    if (coin == nullptr) {
      engine::Log::Error("CoinsSpawner: the coin template has no Coin");
      engine::DestroyImmediate(object);
      // Earlier coins already carry their shares, so only the unassigned rest is credited here and
      // the total holds.
      OnGetCoin(remaining);
      return;
    }
    // Must precede Initialize, which starts the sidestep from the coin's current position.
    if (localPoint != nullptr) engine::RectTransform::Of(object).SetAnchoredPosition(*localPoint);
    if (shouldWaitTillEnd) _coins.emplace_back(coin);
    coin->OnGetCoin.Subscribe(this, &CoinsSpawner::OnGetCoin);
    if (k == 1) {
      coin->Initialize(target, remaining);
    } else {
      coin->Initialize(target, per);
      remaining -= per;
    }
  }
}

void CoinsSpawner::SpawnCoinsFromWinScreen() {
  Money* money = Money::Instance.Get();
  const int32_t a = money != nullptr ? money->VirtualAmount() : 0;
  Spawn(a, true);
  // Takes off just what was handed to the coins. When the amount is 0 no coins are added, and the
  // routine below still leads on to the next level.
  if (money != nullptr) money->SetVirtualAmount(money->VirtualAmount() - a);
  StartCoroutine(WaitForAllCoinsDisappear());
}

engine::Routine CoinsSpawner::WaitForAllCoinsDisappear() {
  // A landed coin destroys its object, so its handle turns false; the wait ends when none is left
  // true.
  co_await engine::WaitWhile([this] {
    return std::any_of(_coins.begin(), _coins.end(), [](const engine::Handle<Coin>& c) { return static_cast<bool>(c); });
  });
  _coins.clear();
  Tamsel::Scripts::Communicator::Instance().NextLevel();
}

void CoinsSpawner::OnGetCoin(int32_t amount) {
  Money* money = Money::Instance.Get();
  if (money == nullptr) return;
  money->SetRealAmount(engine::SaturatingAdd(money->RealAmount(), amount));
  money->Blink();
}

size_t CoinsSpawner::PendingPayoutCoins() const {
  // Counted rather than taken from the list's size, since landed coins stay listed as empty
  // handles until the wait ends.
  return static_cast<size_t>(
      std::count_if(_coins.begin(), _coins.end(), [](const engine::Handle<Coin>& c) { return static_cast<bool>(c); }));
}

}  // namespace Tamsel::UI::Scripts::CoinsBehaviour

