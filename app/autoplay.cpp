#include "app/autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <queue>

#include <glm/geometric.hpp>

#include "content/ads_interface.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/input/joystick.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "framework/flow/level_info_container.h"
#include "framework/ui/in_game_screen.h"
#include "framework/ui/lose_screen.h"
#include "framework/ui/lose_screen_timer.h"
#include "framework/ui/tap_to_start.h"
#include "framework/ui/ui_manager.h"
#include "framework/ui/win_screen.h"
#include "game/battle/bridge.h"
#include "game/battle/shop_tower.h"
#include "game/battle/unit.h"
#include "game/battle/unit_info.h"
#include "game/battle/unit_spawner.h"
#include "game/level/level.h"
#include "game/level/level_file.h"
#include "game/level/level_loader.h"
#include "game/level/tile.h"
#include "game/player/back_pack.h"
#include "game/player/mining.h"
#include "game/player/resource_point.h"
#include "game/shop/buying_processor.h"
#include "game/shop/shop_button.h"
#include "game/shop/shop_buttons.h"
#include "game/shop/shop_item.h"

namespace app {

namespace {

using engine::Vec2;
using engine::Vec3;
using ResourceBehaviour::ResourcePoint;
using UnitsBehaviour::PlayerType;
using UnitsBehaviour::Player::BackPack;

// A person takes a moment to read a screen before tapping it, and does not hammer a button.
constexpr double kReadTime = 0.6;
constexpr double kRetapTime = 1.5;
// Between two purchases at the panel: the pressed button's bounce is under way meanwhile.
constexpr double kBuyGap = 0.35;
// A tap that has not taken anything out of the backpack by then bought nothing.
constexpr double kPurchaseWait = 0.5;

// Steering. The character walks 4.5 units a second on 2-unit tiles.
constexpr double kStuckWindow = 0.4;  // game seconds between two looks at the progress
constexpr float kStuckDistance = 0.3f;
constexpr double kSidestepTime = 0.3;  // grows with every stuck in a row
constexpr int kLongestSidestep = 6;
constexpr float kProgress = 1.0f;
// Pushing against the target itself (a rock, say) is arriving, not being stuck.
constexpr float kContact = 1.6f;
// Standing this near a resource point is standing next to it.
constexpr float kNextTo = 1.8f;
// In a shop zone: near enough its middle that the trigger holds the character.
constexpr float kInZone = 0.35f;
// A level is a grid of square tiles, the level file's size.
constexpr float kTileSize = LevelControl::LevelFile::kTileSize;
// The stall detector: this long without progress is a stall; then the bot backs off for a
// moment and leaves the point it was at alone for a while.
constexpr double kStallTime = 5.0;
constexpr float kStallMove = 1.0f;
constexpr double kBackOffTime = 1.0;
constexpr double kAvoidTime = 20.0;

float GroundDistance(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

int Held(ResourceBehaviour::ResourceType type) {
  const BackPack* pack = BackPack::Instance.Get();
  return pack != nullptr ? pack->GetAmount(type) : 0;
}

template <class T>
bool AnyActive(const std::vector<engine::Handle<T>>& screens) {
  return std::any_of(screens.begin(), screens.end(), [](const engine::Handle<T>& s) {
    return s.Get() != nullptr && s->gameObject().ActiveInHierarchy();
  });
}

template <class T>
T* FirstActive(const std::vector<engine::Handle<T>>& screens) {
  for (const auto& s : screens)
    if (s.Get() != nullptr && s->gameObject().ActiveInHierarchy()) return s.Get();
  return nullptr;
}

template <class T>
std::vector<engine::Handle<T>> AllOf(engine::Scene& scene) {
  std::vector<engine::Handle<T>> out;
  for (T* t : scene.FindObjectsOfType<T>(true)) out.emplace_back(t);
  return out;
}

/// The first active button below `root` with one of `names`, in the order of `names`.
engine::Button* ButtonNamed(engine::GameObject& root, std::initializer_list<const char*> names) {
  const auto buttons = root.GetComponentsInChildren<engine::Button>();
  for (const char* name : names)
    for (engine::Button* b : buttons)
      if (b->gameObject().Name() == name && b->IsInteractable()) return b;
  return nullptr;
}

// Apart from the game's seed, so that the bot's dice do not follow the game's.
constexpr uint64_t kDiceSalt = 0xad5ad5ad5ULL;
// About one win in three takes the x2 ad.
constexpr double kTakeAdShare = 1.0 / 3.0;
// An ad closed early is closed this long after it came up, at the earliest and at the latest.
constexpr double kCloseAdEarliest = 0.5;
constexpr double kCloseAdLatest = 2.0;

}  // namespace

Autoplay::Autoplay(engine::Runtime& runtime, Reporter reporter)
    : _runtime(runtime), _reporter(std::move(reporter)), _dice(runtime.Options().seed ^ kDiceSalt) {
  _handler = _runtime.AddPhaseHandler(engine::Phase::EndOfFrame, [this] { Think(); });
}

Autoplay::~Autoplay() { _runtime.RemovePhaseHandler(_handler); }

std::string Autoplay::Summary() const {
  char line[200];
  std::snprintf(line, sizeof line,
                "autoplay: %lld frames, %.1f s of game time: %d level%s started, %d won, %d lost, %d unit%s bought",
                static_cast<long long>(_runtime.FrameCount()), _runtime.GameTime(), _tally.levelsStarted,
                _tally.levelsStarted == 1 ? "" : "s", _tally.levelsWon, _tally.levelsLost, _tally.unitsBought,
                _tally.unitsBought == 1 ? "" : "s");
  return line;
}

// --- Looking at the screen ------------------------------------------------------------------

void Autoplay::Think() {
  const bool missing = _ui.Get() == nullptr || _character.Get() == nullptr || _loader.Get() == nullptr;
  // A scene that is not there (yet) is looked for twice a second, not every frame.
  if (missing && _runtime.FrameCount() - _lookedAt >= 30) FindScene();
  const Screen now = Observe();
  if (now != _screen) {
    OnScreenChanged(_screen, now);
    _screen = now;
    _screenSince = _runtime.UnscaledTime();
  }
  switch (now) {
    case Screen::Consent: OnConsentWindow(); break;
    case Screen::Start: OnStartScreen(); break;
    case Screen::Playing:
      if (!_idle) Play();
      break;
    case Screen::Won: OnWinScreen(); break;
    case Screen::Lost: OnLoseScreen(); break;
    case Screen::Ad: OnAd(); break;
    case Screen::None: break;
  }
}

void Autoplay::FindScene() {
  namespace UIS = Tamsel::UI::Scripts;
  _lookedAt = _runtime.FrameCount();
  engine::Scene& scene = _runtime.GetScene();
  _ui = scene.FindObjectOfType<UIS::UIManager>(true);
  _winScreens = AllOf<UIS::WinScreen>(scene);
  _loseScreens = AllOf<UIS::LoseScreen>(scene);
  _inGame = scene.FindObjectOfType<UIS::InGameScreen>(true);
  _tapToStart = scene.FindObjectOfType<UIS::TapToStart>(true);
  _consent = scene.FindObjectOfType<content::ConsentWindow>(true);
  _adView = scene.FindObjectOfType<content::StandInAdView>(true);
  _loader = scene.FindObjectOfType<LevelControl::LevelLoader>(true);
  _spawner = scene.FindObjectOfType<BattleBehaviour::UnitSpawner>(true);
  _joystick = scene.FindObjectOfType<engine::Joystick>(true);
  Shop::BuyingProcessor* processor = scene.FindObjectOfType<Shop::BuyingProcessor>(true);
  _character = processor != nullptr ? &processor->gameObject() : nullptr;
  _mining = processor != nullptr ? processor->GetComponent<UnitsBehaviour::Player::Mining>() : nullptr;
}

Autoplay::Screen Autoplay::Observe() const {
  // The ad and the consent window lie over everything else.
  if (_adView.Get() != nullptr && _adView->IsShown()) return Screen::Ad;
  if (_consent.Get() != nullptr && _consent->IsShown()) return Screen::Consent;
  if (AnyActive(_winScreens)) return Screen::Won;
  if (AnyActive(_loseScreens)) return Screen::Lost;
  if (_inGame.Get() != nullptr && _inGame->gameObject().ActiveInHierarchy()) return Screen::Playing;
  if (_tapToStart.Get() != nullptr && _tapToStart->gameObject().ActiveInHierarchy()) return Screen::Start;
  return Screen::None;
}

void Autoplay::OnScreenChanged(Screen from, Screen to) {
  if (from == Screen::Playing) Hold();
  if (from == Screen::Ad) ++(_closeAdAfter ? _tally.adsClosed : _tally.adsWatched);
  // Back from the ad to the win screen it came from: the same win.
  if (from == Screen::Ad && to == Screen::Won) return;
  _stalls = 0;
  _backOffUntil = -1.0;
  _avoid = nullptr;
  _progressAt = _runtime.GameTime();
  _progressHeld = -1;
  _tap.reset();
  _point = nullptr;
  _zone = nullptr;
  _shopping = false;
  _seeking = false;
  const double took = _runtime.GameTime() - _levelStartedAt;
  char line[160];
  switch (to) {
    case Screen::Playing:
      _level = LevelNumber();
      _levelName.clear();
      if (const LevelControl::LevelLoader* loader = _loader.Get()) {
        const int32_t index = Tamsel::Scripts::LevelInfoContainer::CurrentLevel();
        if (index >= 0 && index < loader->LevelsCount()) {
          _levelName = loader->Levels[static_cast<size_t>(index)].Prefab.Name();
          if (_levelName.rfind("Level ", 0) == 0) _levelName.erase(0, 6);
        }
      }
      _levelStartedAt = _runtime.GameTime();
      _levelBought = 0;
      ++_tally.levelsStarted;
      Report("level " + std::to_string(_level) + (_levelName.empty() ? "" : " \"" + _levelName + "\"") + " started");
      break;
    case Screen::Won:
      ++_tally.levelsWon;
      _takeAd = std::uniform_real_distribution<double>(0.0, 1.0)(_dice) < kTakeAdShare;
      std::snprintf(line, sizeof line, "level %d won in %.1f s with %d unit%s bought", _level, took, _levelBought,
                    _levelBought == 1 ? "" : "s");
      Report(line);
      break;
    case Screen::Lost:
      ++_tally.levelsLost;
      std::snprintf(line, sizeof line, "level %d lost in %.1f s with %d unit%s bought", _level, took, _levelBought,
                    _levelBought == 1 ? "" : "s");
      Report(line);
      break;
    case Screen::Ad:
      if (std::bernoulli_distribution(0.5)(_dice)) {
        _closeAdAfter.reset();
        Report("level " + std::to_string(_level) + ": watching the x2 ad");
      } else {
        _closeAdAfter = std::uniform_real_distribution<double>(kCloseAdEarliest, kCloseAdLatest)(_dice);
        Report("level " + std::to_string(_level) + ": closing the x2 ad early");
      }
      break;
    case Screen::Consent:
    case Screen::Start:
    case Screen::None: break;
  }
}

// --- The screens around a level -----------------------------------------------------------

void Autoplay::OnConsentWindow() {
  const double now = _runtime.UnscaledTime();
  if (now - _screenSince < kReadTime || now - _lastTap < kRetapTime) return;
  if (engine::Button* accept = _consent.Get() != nullptr ? _consent->AcceptButton() : nullptr)
    TapButton(engine::RectTransform::Of(accept->gameObject()));
}

void Autoplay::OnAd() {
  const double now = _runtime.UnscaledTime();
  // One tap on the close button, once the chosen moment has come.
  if (!_closeAdAfter || now - _screenSince < *_closeAdAfter || _lastTap >= _screenSince) return;
  if (engine::Button* close = _adView.Get() != nullptr ? _adView->CloseButton() : nullptr)
    TapButton(engine::RectTransform::Of(close->gameObject()));
}

void Autoplay::OnStartScreen() {
  const double now = _runtime.UnscaledTime();
  if (now - _screenSince < kReadTime || now - _lastTap < kRetapTime) return;
  if (auto* tap = _tapToStart.Get()) TapButton(engine::RectTransform::Of(tap->gameObject()));
}

void Autoplay::OnWinScreen() {
  const double now = _runtime.UnscaledTime();
  Tamsel::UI::Scripts::WinScreen* screen = FirstActive(_winScreens);
  if (screen == nullptr || screen->IsWaitingForAd()) return;
  if (now - _screenSince < kReadTime || now - _lastTap < kRetapTime) return;
  // The choice buttons go away once one of them is taken; then the coins fly and the next
  // level comes by itself.
  engine::Button* choice = nullptr;
  if (_takeAd) choice = ButtonNamed(screen->gameObject(), {"ClaimX2"});
  if (choice == nullptr) choice = ButtonNamed(screen->gameObject(), {"NoThanks", "Claim"});
  if (choice != nullptr) TapButton(engine::RectTransform::Of(choice->gameObject()));
}

void Autoplay::OnLoseScreen() {
  const double now = _runtime.UnscaledTime();
  Tamsel::UI::Scripts::LoseScreen* screen = FirstActive(_loseScreens);
  // The countdown restarts the level by itself.
  if (screen == nullptr || screen->GetComponent<Tamsel::UI::Scripts::LoseScreenTimer>() != nullptr) return;
  if (now - _screenSince < kReadTime || now - _lastTap < kRetapTime) return;
  if (engine::Button* retry = ButtonNamed(screen->gameObject(), {"Retry"}))
    TapButton(engine::RectTransform::Of(retry->gameObject()));
}

// --- Playing --------------------------------------------------------------------------------

void Autoplay::Play() {
  engine::GameObject* character = _character.Get();
  const engine::Joystick* stick = _joystick.Get();
  // Still dropping in: the stick wakes on landing.
  if (character == nullptr || !character->ActiveInHierarchy() || stick == nullptr || !stick->IsActiveAndEnabled() ||
      _loader.Get() == nullptr || _loader->GameLevel.Get() == nullptr) {
    Hold();
    return;
  }
  WatchPurchase();
  if (Stalled()) Replan();
  if (_runtime.GameTime() < _backOffUntil) {
    Stick(_backOff);
    return;
  }
  Offers(_offers);
  const std::vector<Offer>& offers = _offers;
  const bool affordable =
      std::any_of(offers.begin(), offers.end(), [](const Offer& o) { return Held(o.resource) >= o.price; });
  if (affordable != _shopping) {
    _shopping = affordable;
    _zone = nullptr;
    _point = nullptr;
    _seeking = false;
  }
  if (offers.empty()) {
    Hold();
  } else if (_shopping) {
    GoShopping(offers);
  } else {
    GoMining(offers);
  }
}

void Autoplay::Offers(std::vector<Offer>& out) const {
  out.clear();
  const Shop::ShopButtons* panel = Shop::ShopButtons::Instance.Get();
  if (panel == nullptr) return;
  // The panel shows only the units this level can pay for.
  for (const auto& handle : panel->Buttons()) {
    Shop::ShopButton* button = handle.Get();
    if (button == nullptr || !button->gameObject().ActiveSelf() || !button->UnitInfo || !button->UnitInfo->ResourceInfo)
      continue;
    out.push_back({button, button->UnitInfo->ResourceInfo->ResourceType, button->UnitInfo->Price,
                   button->UnitInfo->UnitType});
  }
}

void Autoplay::GoMining(const std::vector<Offer>& offers) {
  ResourcePoint* point = _point.Get();
  if (point == nullptr || !point->CanMine()) {
    point = ChoosePoint(offers);
    if (point != _point.Get()) _seeking = false;
    _point = point;
  }
  if (point == nullptr) {
    Hold();
    return;
  }
  const Vec3 at = point->transform().Position();
  const float distance = GroundDistance(CharacterAt(), at);
  const UnitsBehaviour::Player::Mining* mining = _mining.Get();
  // Standing next to it while the tool works, or while the point grows back. After a stall the
  // tool's flag is not trusted: it may never change.
  const bool working = mining != nullptr && mining->IsMining() && _stalls == 0;
  if (distance < kNextTo && (working || !point->CanMine())) {
    Hold();
    return;
  }
  // Walk right up to it: the character then faces it, and the tool comes out.
  Seek(at, 0.0f);
}

ResourcePoint* Autoplay::ChoosePoint(const std::vector<Offer>& offers) {
  const LevelControl::Level* level = _loader->GameLevel.Get();
  const Vec3 from = CharacterAt();
  ResourcePoint* best = nullptr;
  ResourcePoint* regrowing = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  float regrowingDistance = bestDistance;
  const ResourcePoint* avoid = _runtime.GameTime() < _avoidUntil ? _avoid.Get() : nullptr;
  ResourcePoint* avoided = nullptr;
  level->gameObject().GetComponentsInChildren(_pointScratch);
  for (ResourcePoint* point : _pointScratch) {
    if (point == avoid) {
      avoided = point;
      continue;
    }
    const bool pays = std::any_of(offers.begin(), offers.end(),
                                  [point](const Offer& o) { return o.resource == point->ResourceType; });
    if (!pays) continue;
    const float d = GroundDistance(from, point->transform().Position());
    if (point->CanMine()) {
      if (d < bestDistance) best = point, bestDistance = d;
    } else if (d < regrowingDistance) {
      regrowing = point, regrowingDistance = d;
    }
  }
  // Nothing to mine right now: wait by the nearest one that grows back; the one left alone after
  // a stall only when there is no other.
  if (best == nullptr && regrowing == nullptr) return avoided;
  return best != nullptr ? best : regrowing;
}

void Autoplay::GoShopping(const std::vector<Offer>& offers) {
  Shop::ShopItem* zone = _zone.Get();
  if (zone == nullptr || zone->Tower() == nullptr || !zone->Tower()->IsAlive()) {
    zone = ChooseZone();
    _zone = zone;
    _seeking = false;
  }
  if (zone == nullptr) {
    Hold();
    return;
  }
  const Shop::ShopButtons* panel = Shop::ShopButtons::Instance.Get();
  const engine::RectTransform* strip = panel != nullptr ? panel->_shopPanel.Get() : nullptr;
  const bool open = strip != nullptr && panel->CurrentTower() == zone->Tower() &&
                    std::abs(strip->AnchoredPosition().y - panel->StartYPos()) < 1.0f;
  if (!open) {
    if (Seek(zone->transform().Position(), kInZone)) Hold();  // the panel comes up meanwhile
    return;
  }
  Hold();
  if (_tap || _runtime.UnscaledTime() - _lastTap < kBuyGap) return;
  for (const Offer& offer : offers) {
    const int held = Held(offer.resource);
    engine::Button* button = offer.button->GetButton();
    if (held < offer.price || button == nullptr || !button->IsInteractable()) continue;
    TapButton(engine::RectTransform::Of(offer.button->gameObject()));
    _tap = Tap{offer.type, offer.resource, offer.price, held, _runtime.GameTime()};
    return;
  }
}

Shop::ShopItem* Autoplay::ChooseZone() {
  const LevelControl::Level* level = _loader->GameLevel.Get();
  const BattleBehaviour::UnitSpawner* spawner = _spawner.Get();
  const Vec3 from = CharacterAt();
  Shop::ShopItem* best = nullptr;
  int bestPressure = std::numeric_limits<int>::min();
  float bestDistance = std::numeric_limits<float>::max();
  for (Shop::ShopItem* zone : level->gameObject().GetComponentsInChildren<Shop::ShopItem>()) {
    const BattleBehaviour::ShopTower* tower = zone->Tower();
    if (tower == nullptr || tower->PlayerType != PlayerType::Player || !tower->IsAlive()) continue;
    // How much worse off its lane is: living enemy units on it against the player's own.
    int pressure = 0;
    if (spawner != nullptr)
      for (const auto& lane : spawner->Lanes()) {
        const BattleBehaviour::ShopTower* enemy = lane->Tower(PlayerType::Enemy);
        if (lane->Tower(PlayerType::Player) != tower || enemy == nullptr) continue;
        for (auto* u : lane->UnitsOf(*enemy)) pressure += u->IsAlive() ? 1 : 0;
        for (auto* u : lane->UnitsOf(*tower)) pressure -= u->IsAlive() ? 1 : 0;
      }
    const float d = GroundDistance(from, zone->transform().Position());
    if (pressure > bestPressure || (pressure == bestPressure && d < bestDistance)) {
      best = zone;
      bestPressure = pressure;
      bestDistance = d;
    }
  }
  return best;
}

void Autoplay::WatchPurchase() {
  if (!_tap) return;
  // Only a purchase takes anything out of the backpack (mining only adds).
  if (Held(_tap->resource) < _tap->before) {
    ++_tally.unitsBought;
    ++_levelBought;
    Report("level " + std::to_string(_level) + ": bought " + UnitsBehaviour::UnitTypeName(_tap->type) + " for " +
           std::to_string(_tap->price) + " " + ResourceBehaviour::ResourceName(_tap->resource));
    _tap.reset();
  } else if (_runtime.GameTime() - _tap->at > kPurchaseWait) {
    _tap.reset();
  }
}

bool Autoplay::Stalled() {
  const double now = _runtime.GameTime();
  const Vec3 at = CharacterAt();
  int held = 0;
  for (auto type : {ResourceBehaviour::ResourceType::Iron, ResourceBehaviour::ResourceType::Stone,
                    ResourceBehaviour::ResourceType::Wood})
    held += Held(type);
  // Waiting by a point that grows back, or with nothing to buy, waits on a timer: not a stall.
  const ResourcePoint* point = _point.Get();
  Offers(_offers);
  const bool waitingOnATimer = (point != nullptr && !point->CanMine()) || _offers.empty();
  const bool progress = held != _progressHeld || _tally.unitsBought != _progressBought ||
                        GroundDistance(at, _progressAt3) > kStallMove || waitingOnATimer || now < _progressAt;
  if (progress) {
    if (held != _progressHeld || _tally.unitsBought != _progressBought) _stalls = 0;
    _progressAt = std::max(now, _progressAt);
    _progressAt3 = at;
    _progressHeld = held;
    _progressBought = _tally.unitsBought;
    return false;
  }
  return now - _progressAt > kStallTime;
}

void Autoplay::Replan() {
  const double now = _runtime.GameTime();
  ++_stalls;
  ++_tally.replans;
  engine::Log::Info("autoplay: level ", _level, ": no progress for ", kStallTime, " s; backing off and planning again");
  // Away from what it was after, or back the way it came.
  Vec3 from = CharacterAt();
  Vec3 target = from;
  if (const ResourcePoint* point = _point.Get()) target = point->transform().Position();
  else if (const Shop::ShopItem* zone = _zone.Get()) target = zone->transform().Position();
  Vec2 away(from.x - target.x, from.z - target.z);
  if (glm::length(away) < 1e-3f) away = -_stick;
  if (glm::length(away) < 1e-3f) away = Vec2(_stalls % 2 == 1 ? 1.0f : -1.0f, -1.0f);
  _backOff = glm::normalize(away);
  _backOffUntil = now + kBackOffTime;
  _avoid = _point;
  _avoidUntil = now + kAvoidTime;
  _point = nullptr;
  _zone = nullptr;
  _seeking = false;
  _tap.reset();
  _progressAt = now + kBackOffTime;  // the back-off itself is not watched
}

Vec3 Autoplay::CharacterAt() const {
  const engine::GameObject* character = _character.Get();
  return character != nullptr ? character->transform().Position() : Vec3(0.0f);
}

// --- Steering -------------------------------------------------------------------------------

bool Autoplay::Seek(Vec3 target, float near) {
  const Vec3 at = CharacterAt();
  const Vec2 to(target.x - at.x, target.z - at.z);
  const float distance = glm::length(to);
  if (distance < near) {
    _seeking = false;
    return true;
  }
  const double now = _runtime.GameTime();
  if (!_seeking) {
    _seeking = true;
    _stuck = 0;
    _bestDistance = distance;
    _lastCell = CellOf(at);
    _sidestepUntil = -1.0;
    _sample = at;
    _sampleAt = now;
  }
  if (now < _sidestepUntil) {
    Stick(_sidestep);
    return false;
  }
  const Vec3 way = Waypoint(at, target);
  const Vec2 toWay(way.x - at.x, way.z - at.z);
  const Vec2 direction = glm::length(toWay) > 1e-4f ? glm::normalize(toWay) : Vec2(0.0f);
  if (now - _sampleAt >= kStuckWindow) {
    const bool stuck = GroundDistance(at, _sample) < kStuckDistance && distance > near + kContact;
    _sample = at;
    _sampleAt = now;
    // Only getting on counts as getting out: the next tile, or nearer the target. Sliding along
    // a wall into a corner does not.
    const Cell cell = CellOf(at);
    if (cell != _lastCell || distance < _bestDistance - kProgress) {
      _lastCell = cell;
      _bestDistance = std::min(_bestDistance, distance);
      _stuck = 0;
    }
    if (stuck) {
      // To one side, then longer to the other, and so on: round a rock, or along a wall.
      ++_stuck;
      const Vec2 left(-direction.y, direction.x);
      const Vec2 side = _stuck % 2 == 1 ? left : -left;
      _sidestep = glm::normalize(side + 0.2f * direction);
      _sidestepUntil = now + kSidestepTime * std::min(_stuck, kLongestSidestep);
      _sampleAt = _sidestepUntil;
      Stick(_sidestep);
      return false;
    }
  }
  Stick(direction);
  return false;
}

Autoplay::Cell Autoplay::CellOf(Vec3 position) const {
  return {static_cast<int>(std::lround((position.x - _origin.x) / kTileSize)),
          static_cast<int>(std::lround((position.z - _origin.z) / kTileSize))};
}

Vec3 Autoplay::CentreOf(Cell cell) const {
  return {_origin.x + static_cast<float>(cell.x) * kTileSize, 0.0f, _origin.z + static_cast<float>(cell.z) * kTileSize};
}

void Autoplay::MapLevel(const LevelControl::Level& level) {
  _mapped = const_cast<LevelControl::Level*>(&level);
  _open.clear();
  const std::vector<Tile*> tiles = level.LiveTiles();
  _origin = tiles.empty() ? Vec3(0.0f) : tiles.front()->transform().Position();
  std::set<Cell> taken;
  for (Tile* tile : tiles) {
    const Cell cell = CellOf(tile->transform().Position());
    if (tile->GetComponentInChildren<ResourcePoint>(true) != nullptr ||
        tile->GetComponentInChildren<BattleBehaviour::ShopTower>(true) != nullptr)
      taken.insert(cell);
    else
      _open.insert(cell);
  }
  for (const Cell& cell : taken) _open.erase(cell);

  // The search runs on a grid over the open tiles and one cell around them (where a goal next
  // to them may lie), in buffers kept from search to search.
  Grid& g = _grid;
  g = Grid{};
  if (!_open.empty()) {
    Cell low = *_open.begin(), high = low;
    for (const Cell& c : _open) {
      low = {std::min(low.x, c.x), std::min(low.z, c.z)};
      high = {std::max(high.x, c.x), std::max(high.z, c.z)};
    }
    g.low = {low.x - 1, low.z - 1};
    g.width = high.x - low.x + 3;
    g.depth = high.z - low.z + 3;
  }
  const size_t cells = static_cast<size_t>(g.width) * static_cast<size_t>(g.depth);
  g.open.assign(cells, 0);
  g.cost.assign(cells, 0.0f);
  g.cameFrom.assign(cells, -1);
  for (const Cell& c : _open) g.open[static_cast<size_t>(g.IndexOf(c))] = 1;
  g.frontier.reserve(cells * 8);
  _lastStart = _lastGoal = Cell{std::numeric_limits<int>::min(), 0};
}

int Autoplay::Grid::IndexOf(Cell c) const {
  const int x = c.x - low.x, z = c.z - low.z;
  if (x < 0 || z < 0 || x >= width || z >= depth) return -1;
  return z * width + x;
}

Vec3 Autoplay::Waypoint(Vec3 from, Vec3 target) {
  const LevelControl::Level* level = _loader.Get() != nullptr ? _loader->GameLevel.Get() : nullptr;
  if (level == nullptr) return target;
  if (_mapped.Get() != level) MapLevel(*level);
  const Cell start = CellOf(from);
  const Cell goal = CellOf(target);
  if (start == goal) return target;
  // The same tiles as last time: the same way (most frames are spent on one tile).
  if (start == _lastStart && goal == _lastGoal) return _lastNext ? CentreOf(*_lastNext) : target;
  _lastStart = start;
  _lastGoal = goal;
  _lastNext.reset();

  // Shortest way over open tiles (the goal's own tile may hold the rock being walked to);
  // a diagonal step only where both tiles beside it are open, so no corner of water is cut.
  Grid& g = _grid;
  const int startIndex = g.IndexOf(start), goalIndex = g.IndexOf(goal);
  if (startIndex < 0 || goalIndex < 0) return target;  // off the tiles: straight on
  const auto open = [&](Cell c) {
    const int i = g.IndexOf(c);
    return i >= 0 && (i == goalIndex || g.open[static_cast<size_t>(i)] != 0);
  };
  constexpr float kUnknown = std::numeric_limits<float>::infinity();
  std::fill(g.cost.begin(), g.cost.end(), kUnknown);
  std::fill(g.cameFrom.begin(), g.cameFrom.end(), -1);
  g.cost[static_cast<size_t>(startIndex)] = 0.0f;
  // A binary heap, ordered as a priority queue of (cost, cell) pairs with the least on top.
  using Entry = std::pair<float, Cell>;
  auto& frontier = g.frontier;
  frontier.clear();
  const std::greater<Entry> later;
  frontier.push_back({0.0f, start});
  while (!frontier.empty()) {
    std::pop_heap(frontier.begin(), frontier.end(), later);
    const auto [c, cell] = frontier.back();
    frontier.pop_back();
    if (cell == goal) break;
    if (c > g.cost[static_cast<size_t>(g.IndexOf(cell))]) continue;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dz = -1; dz <= 1; ++dz) {
        if (dx == 0 && dz == 0) continue;
        const Cell next{cell.x + dx, cell.z + dz};
        if (!open(next)) continue;
        if (dx != 0 && dz != 0 && (!open({cell.x + dx, cell.z}) || !open({cell.x, cell.z + dz}))) continue;
        const float step = c + (dx != 0 && dz != 0 ? 1.41421356f : 1.0f);
        const auto i = static_cast<size_t>(g.IndexOf(next));
        if (g.cost[i] <= step) continue;
        g.cost[i] = step;
        g.cameFrom[i] = g.IndexOf(cell);
        frontier.push_back({step, next});
        std::push_heap(frontier.begin(), frontier.end(), later);
      }
  }
  if (g.cameFrom[static_cast<size_t>(goalIndex)] < 0) return target;  // no way: straight on
  int next = goalIndex;
  while (g.cameFrom[static_cast<size_t>(next)] != startIndex) next = g.cameFrom[static_cast<size_t>(next)];
  if (next == goalIndex) return target;
  _lastNext = Cell{g.low.x + next % g.width, g.low.z + next / g.width};
  return CentreOf(*_lastNext);
}

void Autoplay::Hold() {
  _seeking = false;
  Stick(Vec2(0.0f));
}

void Autoplay::Stick(Vec2 direction) {
  // Queued every frame, so that it stays ahead of a gamepad that reports its own rest position.
  if (direction == Vec2(0.0f) && _stick == Vec2(0.0f) && _screen != Screen::Playing) return;
  _stick = direction;
  _runtime.GetService<engine::InputSystem>().QueueGamepadStick(direction);
}

void Autoplay::TapAt(Vec2 screen) {
  _runtime.GetService<engine::InputSystem>().QueueTap(screen, kFinger);
  _lastTap = _runtime.UnscaledTime();
}

void Autoplay::TapButton(const engine::RectTransform& rect) { TapAt(engine::UiSystem::ScreenCenter(rect)); }

// --- Reports --------------------------------------------------------------------------------

void Autoplay::Report(const std::string& line) {
  const std::string stamped = Stamp() + line;
  engine::Log::Info("autoplay: ", line);
  if (_reporter) _reporter(stamped);
}

std::string Autoplay::Stamp() const {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "[%7.1f s] ", _runtime.GameTime());
  return stamp;
}

int Autoplay::LevelNumber() const { return Tamsel::Scripts::LevelInfoContainer::LevelNumber(); }

}  // namespace app
