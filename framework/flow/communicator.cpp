/*
 * Turns calls from the game and its screens into events, and leaves the bookkeeping of a win or
 * loss to the subscribers. Awake connects the progress record and the forwarders, then Start
 * builds the first level. Later builds also go through ChangeLevelPrefab, which takes no index:
 * the loader builds what the record points at, so Win must have let the record advance before
 * NextLevel is called.
 */
#include "framework/flow/communicator.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "framework/flow/level_info_container.h"
#include "kits/haptics/haptics.h"
#include "kits/sound/sound_kit.h"

namespace Tamsel::Scripts {

void Communicator::Awake() {
  const ILevelLoader* loader = _levelLoader.Get();
  const int32_t levelsAmount = loader != nullptr ? loader->LevelsCount() : 0;
  // The record keeps this callback for the run and can outlive the hub, so it captures a handle
  // instead of this. With the hub gone, the answer is true and the index is accepted.
  const engine::Handle<Communicator> self(this);
  LevelInfoContainer::Initialize(
      levelsAmount, [] { return std::string("easy"); },
      [self] { return self ? self->IsCorrectLevel() : true; });
  OnLoose.Subscribe(this, &Communicator::RaiseGameEnd);
  OnWin.Subscribe(this, &Communicator::RaiseGameEnd);
  OnRestart.Subscribe(this, &Communicator::RaiseGameEnd);
}

void Communicator::Start() {
  // Scenes without a screen manager (tools, tests of the flow alone) simply have no screens.
  if (auto* screens = engine::FindObjectOfType<IScreenManager>()) screens->Initialize(&ShouldShowWinLooseReward);
  ChangeLevelPrefab();
}

void Communicator::ChangeLevelPrefab() {
  if (ILevelLoader* loader = _levelLoader.Get())
    loader->CreateLevel();
  else
    engine::Log::Warning("Communicator: no level loader; no level is built");
  // Set after the build and before the event, so load handlers read the new number. After a win on
  // level 4 the stored number is already 5, but the screen keeps 4 until this line.
  LevelInfoContainer::SetCurrentUILevel(LevelInfoContainer::LevelNumber());
  OnLevelPrefabLoad.Invoke();
}

void Communicator::StartLevel() { OnGameStart.Invoke(); }

void Communicator::Lose() {
  kits::haptics::Haptics::Play(kits::haptics::HapticType::Failure);
  kits::sound::SoundKit::Play(kits::sound::Cue::LoseSting);
  OnLoose.Invoke();
}

void Communicator::Win() {
  if (auto* wallet = engine::FindObjectOfType<IWallet>())
    wallet->Add(UI::Scripts::CoinsBehaviour::MoneyType::Virtual, kWinCoins, false);
  kits::haptics::Haptics::Play(kits::haptics::HapticType::Success);
  kits::sound::SoundKit::Play(kits::sound::Cue::WinSting);
  OnWin.Invoke();
}

void Communicator::Restart() {
  // Raised before the rebuild, so handlers run while the abandoned level is still the current one.
  OnRestart.Invoke();
  ChangeLevelPrefab();
}

void Communicator::ReplayForWatchingAds() { OnReplayForWatchingAds.Invoke(); }

void Communicator::StartAgain() { ChangeLevelPrefab(); }

void Communicator::NextLevel() { ChangeLevelPrefab(); }

bool Communicator::IsCorrectLevel() const {
  // A list without tutorial levels has nothing to skip.
  int32_t lastTutorial = -1;
  if (const ILevelLoader* loader = _levelLoader.Get())
    for (int32_t i = 0; i < loader->LevelsCount(); ++i)
      if (loader->IsTutorialLevel(i)) lastTutorial = i;
  // With tutorials at indices 0 and 1, lastTutorial is 1: pass 2 refuses 0 and 1 and accepts 2.
  // Without tutorials it stays -1, so index 0 passes.
  return LevelInfoContainer::LevelLoop() < 2 || LevelInfoContainer::CurrentLevel() > lastTutorial;
}

}  // namespace Tamsel::Scripts
