#pragma once
// What the game event hub calls in components of the layers above it (the level loader of the
// game, the screen manager and the wallet of the UI framework). Those components implement these
// so the hub never depends on them; the hub finds the screen manager and the wallet in the scene.

#include <cstdint>
#include <functional>

#include "framework/flow/money_type.h"

namespace Tamsel::Scripts {

/// The level loader: its level list and the build of the level at the progress record's index.
class ILevelLoader {
 public:
  virtual ~ILevelLoader() = default;
  /// The number of entries of the level list.
  virtual int32_t LevelsCount() const = 0;
  /// Whether the level template at `index` is flagged as a tutorial level.
  virtual bool IsTutorialLevel(int32_t index) const = 0;
  /// Destroys the previous level pair and builds the level at CurrentLevel.
  virtual void CreateLevel() = 0;
};

/// The screen manager, given the hub's reward rule before the hub's first frame.
class IScreenManager {
 public:
  virtual ~IScreenManager() = default;
  virtual void Initialize(std::function<bool()> shouldShowWinLoseReward) = 0;
};

/// The wallet, paid on a win.
class IWallet {
 public:
  virtual ~IWallet() = default;
  virtual void Add(UI::Scripts::CoinsBehaviour::MoneyType moneyType, int32_t amount, bool showAnimation) = 0;
};

}  // namespace Tamsel::Scripts
