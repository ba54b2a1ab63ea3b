/*
 * Looks at the end of each frame which screen is showing and turns the changes into one record per
 * finished level, handed to the sink. Entering play calls Begin, each playing frame calls Track,
 * and a win or loss fills in the result. A loss is emitted at once; a win waits until its screen
 * goes away or Flush is called, so that the balance change meanwhile counts as its coins. `_level`
 * holds the record being built, and while it is empty Track and Emit do nothing.
 */
#include "app/run_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "app/autoplay.h"
#include "engine/core/game_object.h"
#include "framework/flow/level_info_container.h"
#include "framework/ui/in_game_screen.h"
#include "framework/ui/lose_screen.h"
#include "framework/ui/money.h"
#include "framework/ui/win_screen.h"
#include "game/battle/unit.h"
#include "game/battle/unit_spawner.h"
#include "game/level/level_loader.h"
#include "game/player/back_pack.h"

namespace app {

namespace {

using Tamsel::Scripts::LevelInfoContainer;
using UnitsBehaviour::Units::Unit;

// This order is also the index order of _held and of a record's mined counts, which Json and Human
// label Iron, Stone, Wood by position. Change them together.
constexpr std::array<ResourceBehaviour::ResourceType, 3> kResources{
    ResourceBehaviour::ResourceType::Iron, ResourceBehaviour::ResourceType::Stone, ResourceBehaviour::ResourceType::Wood};

template <class T>
bool AnyActive(const std::vector<engine::Handle<T>>& screens) {
  return std::any_of(screens.begin(), screens.end(), [](const engine::Handle<T>& s) {
    return s.Get() != nullptr && s->gameObject().ActiveInHierarchy();
  });
}

template <class T>
std::vector<engine::Handle<T>> AllOf(engine::Scene& scene) {
  std::vector<engine::Handle<T>> out;
  for (T* t : scene.FindObjectsOfType<T>(true)) out.emplace_back(t);
  return out;
}

// Without a backpack the amount is 0.
int Held(ResourceBehaviour::ResourceType type) {
  const UnitsBehaviour::Player::BackPack* pack = UnitsBehaviour::Player::BackPack::Instance.Get();
  return pack != nullptr ? pack->GetAmount(type) : 0;
}

// Seconds to the millisecond: the same run prints the same digits.
double Millis(double seconds) { return std::round(seconds * 1000.0) / 1000.0; }

}  // namespace

// The bot may be null, and units are then counted from the scene. The runtime must outlive the
// report, whose destructor removes the handler that captures `this`.
RunReport::RunReport(engine::Runtime& runtime, const Autoplay* bot, Sink sink)
    : _runtime(runtime), _bot(bot), _sink(std::move(sink)) {
  _handler = _runtime.AddPhaseHandler(engine::Phase::EndOfFrame, [this] { Watch(); });
}

RunReport::~RunReport() { _runtime.RemovePhaseHandler(_handler); }

void RunReport::Find() {
  namespace UIS = Tamsel::UI::Scripts;
  // Noted even if the search finds nothing, so Watch waits before trying again.
  _lookedAt = _runtime.FrameCount();
  engine::Scene& scene = _runtime.GetScene();
  _winScreens = AllOf<UIS::WinScreen>(scene);
  _loseScreens = AllOf<UIS::LoseScreen>(scene);
  _inGame = scene.FindObjectOfType<UIS::InGameScreen>(true);
  _spawner = scene.FindObjectOfType<BattleBehaviour::UnitSpawner>(true);
  _loader = scene.FindObjectOfType<LevelControl::LevelLoader>(true);
}

// The end screens are tested first, so they win over an in-game screen that is active at the same
// time.
RunReport::Screen RunReport::Observe() const {
  if (AnyActive(_winScreens)) return Screen::Won;
  if (AnyActive(_loseScreens)) return Screen::Lost;
  if (_inGame.Get() != nullptr && _inGame->gameObject().ActiveInHierarchy()) return Screen::Playing;
  return Screen::None;
}

int32_t RunReport::Balance() const {
  const auto* money = Tamsel::UI::Scripts::CoinsBehaviour::Money::Instance.Get();
  return money != nullptr ? money->RealAmount() : 0;
}

void RunReport::Watch() {
  const bool missing = _inGame.Get() == nullptr || _loader.Get() == nullptr;
  // Searching the scene is limited to once in 30 frames: after a look at frame 100, the next comes
  // at 130 at the earliest.
  if (missing && _runtime.FrameCount() - _lookedAt >= 30) Find();
  const Screen now = Observe();
  if (now != _screen) {
    const Screen from = _screen;
    _screen = now;
    // Must come before Begin, which would overwrite the won level's record.
    if (from == Screen::Won) Emit();
    if (now == Screen::Playing) {
      Begin();
    } else if ((now == Screen::Won || now == Screen::Lost) && from == Screen::Playing && _level) {
      LevelRecord& r = *_level;
      r.won = now == Screen::Won;
      r.gameSeconds = Millis(_runtime.GameTime() - _startedAt);
      // The bot's counter runs across levels, so the value saved by Begin is subtracted: 12 then
      // and 17 now gives 5.
      r.unitsBought = _bot != nullptr ? _bot->Counts().unitsBought - _boughtBefore : _playerUnits;
      // Taken when the end screen is first seen, so Emit counts only what is gained after it.
      _balanceBefore = Balance();
      _shownWin = nullptr;
      if (now == Screen::Lost) Emit();
    } else {
      _level.reset();  // left without an end (a reload): not a finished level
    }
  }
  // Runs after the change is handled, so a level's first frame is already measured against Begin's
  // starting amounts.
  if (now == Screen::Playing) Track();
  if (now == Screen::Won && _level) {
    // Remembers which win screen was up, because Emit may run after it has hidden and still asks
    // it about the ad.
    for (const auto& s : _winScreens)
      if (s.Get() != nullptr && s->gameObject().ActiveInHierarchy()) _shownWin = s;
  }
}

void RunReport::Begin() {
  LevelRecord r;
  r.levelNumber = LevelInfoContainer::LevelNumber();
  r.currentLevel = LevelInfoContainer::CurrentLevel();
  r.levelLoop = LevelInfoContainer::LevelLoop();
  if (const LevelControl::LevelLoader* loader = _loader.Get();
      loader != nullptr && r.currentLevel >= 0 && r.currentLevel < loader->LevelsCount()) {
    r.levelName = loader->Levels[static_cast<size_t>(r.currentLevel)].Prefab.Name();
    // "Level 12" becomes "12"; other names stay as they are.
    if (r.levelName.rfind("Level ", 0) == 0) r.levelName.erase(0, 6);
  }
  _level = r;
  _startedAt = _runtime.GameTime();
  _boughtBefore = _bot != nullptr ? _bot->Counts().unitsBought : 0;
  // Starting amounts, so resources carried in from before do not count as mined.
  for (size_t i = 0; i < kResources.size(); ++i) _held[i] = Held(kResources[i]);
  _seen.clear();
  _playerUnits = 0;
}

void RunReport::Track() {
  if (!_level) return;
  // Mining only adds to the backpack and a purchase only takes from it.
  for (size_t i = 0; i < kResources.size(); ++i) {
    const int held = Held(kResources[i]);
    // Rises are summed and falls only move the baseline: 10, 15, 8, 11 over four frames counts 5 +
    // 3 = 8.
    if (held > _held[i]) _level->mined[i] += held - _held[i];
    _held[i] = held;
  }
  // Units come out below the spawner's object; each counts once, alive or fallen.
  const BattleBehaviour::UnitSpawner* spawner = _spawner.Get();
  if (spawner == nullptr) return;
  // Dropping handles that have become null keeps the list, searched for every child, from growing.
  std::erase_if(_seen, [](const engine::Handle<Unit>& u) { return u.Get() == nullptr; });
  for (engine::Transform* child : spawner->transform().Children()) {
    Unit* unit = child->gameObject().GetComponent<Unit>();
    if (unit == nullptr ||
        std::any_of(_seen.begin(), _seen.end(), [unit](const engine::Handle<Unit>& s) { return s.Get() == unit; }))
      continue;
    _seen.emplace_back(unit);
    // Every type other than Enemy counts for the player.
    if (unit->PlayerType == UnitsBehaviour::PlayerType::Enemy)
      ++_level->enemyUnits;
    else
      ++_playerUnits;
  }
}

void RunReport::Emit() {
  if (!_level) return;
  // Moved out and reset before the sink is called, so a second Emit finds nothing and a level is
  // reported once.
  LevelRecord r = std::move(*_level);
  _level.reset();
  if (r.won) {
    r.coins = Balance() - _balanceBefore;
    // The screen keeps how its last payout was taken after it hides.
    if (const auto* screen = _shownWin.Get())
      r.ad = screen->IsPayingOut() || !screen->gameObject().ActiveInHierarchy()
                 ? Tamsel::UI::Scripts::AdOutcomeName(screen->LastAdOutcome())
                 : "none";
  }
  ++_totals.levels;
  ++(r.won ? _totals.wins : _totals.losses);
  if (_sink) _sink(r);
}

// For a run that stops while the win screen is still up. The leaving of that screen may still be
// seen later, but the record is gone by then.
void RunReport::Flush() {
  if (_screen == Screen::Won) Emit();
}

// Game time and frames are the runtime's own, so they include time outside the finished levels.
RunTotals RunReport::Totals(double wallSeconds) const {
  RunTotals t = _totals;
  t.gameSeconds = Millis(_runtime.GameTime());
  t.wallSeconds = Millis(wallSeconds);
  t.frames = _runtime.FrameCount();
  return t;
}

std::string RunReport::Json(const LevelRecord& r) {
  // ordered_json keeps the keys in the order they are added here.
  nlohmann::ordered_json j;
  j["level_number"] = r.levelNumber;
  j["current_level"] = r.currentLevel;
  j["level_loop"] = r.levelLoop;
  j["level_name"] = r.levelName;
  j["result"] = r.won ? "win" : "lose";
  j["game_seconds"] = r.gameSeconds;
  j["units_bought"] = r.unitsBought;
  j["enemy_units"] = r.enemyUnits;
  j["mined"] = {{"Iron", r.mined[0]}, {"Stone", r.mined[1]}, {"Wood", r.mined[2]}};
  j["coins"] = r.coins;
  j["ad"] = r.ad;
  // Stays on one line and leaves non-ASCII text unescaped. Invalid UTF-8, for example in a level
  // name, is replaced instead of throwing.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string RunReport::Human(const LevelRecord& r) {
  char line[400];
  // A text longer than the buffer is cut at 399 characters. The level name and the ad part, with
  // their punctuation, vanish when the name is empty or the ad is "none".
  std::snprintf(line, sizeof line,
                "level %d%s%s%s (pass %d): %s in %.1f s, %d unit%s bought against %d, mined %d Iron %d Stone %d Wood, "
                "%d coin%s%s%s",
                r.levelNumber, r.levelName.empty() ? "" : " \"", r.levelName.c_str(), r.levelName.empty() ? "" : "\"",
                r.levelLoop, r.won ? "won" : "lost", r.gameSeconds, r.unitsBought, r.unitsBought == 1 ? "" : "s",
                r.enemyUnits, r.mined[0], r.mined[1], r.mined[2], r.coins, r.coins == 1 ? "" : "s",
                r.ad == "none" ? "" : ", ad ", r.ad == "none" ? "" : r.ad.c_str());
  return line;
}

std::string RunReport::Json(const RunTotals& t) {
  nlohmann::ordered_json j;
  j["levels"] = t.levels;
  j["wins"] = t.wins;
  j["losses"] = t.losses;
  j["game_seconds"] = t.gameSeconds;
  j["wall_seconds"] = t.wallSeconds;
  j["frames"] = t.frames;
  return j.dump();
}

std::string RunReport::Human(const RunTotals& t) {
  char line[200];
  std::snprintf(line, sizeof line, "%d level%s finished: %d won, %d lost; %.1f s of game time in %.1f s (%lld frames)",
                t.levels, t.levels == 1 ? "" : "s", t.wins, t.losses, t.gameSeconds, t.wallSeconds,
                static_cast<long long>(t.frames));
  return line;
}

}  // namespace app
