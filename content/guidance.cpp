/*
 * Decides each frame which arrows are shown and where they point: to the tutorial's next goal, or
 * to a player tower that was just hit out of view. Both components subscribe to the hub's game
 * start and end events. Their start handlers judge the level and collect handles from it, and
 * LateUpdate tests those handles anew every frame. In TutorialGuide, NextStep reads the game's
 * state and leaves the goal in _target, which ShowPointers then turns into arrow placements.
 * TowerAlarm finds hits by comparing each tower's health with the frame before. Both reach the
 * screen's edge through ShowEdgeArrow, which takes its geometry from PlaceOnEdge.
 */
#include "content/guidance.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/physics/character_motor.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/view/camera.h"
#include "framework/flow/communicator.h"
#include "framework/flow/level_info_container.h"
#include "game/battle/shop_tower.h"
#include "game/battle/unit_info.h"
#include "game/level/level.h"
#include "game/level/level_loader.h"
#include "game/player/back_pack.h"
#include "game/player/resource_point.h"
#include "game/shop/buying_processor.h"
#include "game/shop/shop_button.h"
#include "game/shop/shop_buttons.h"
#include "game/shop/shop_item.h"

// Index: 1. edge marks, 2. the tutorial's steps and pointers, 3. the tower alarm.

namespace content {

namespace {

using engine::Vec2;
using engine::Vec3;
using Tamsel::Scripts::Communicator;

constexpr float kEdgeMargin = 70.0f;  // pixels at the 960-pixel-high reference

// Scales by height alone, whatever the aspect ratio: on a screen 1920 pixels high the 70 of
// kEdgeMargin becomes 140.
float Pixels(float atReference) { return atReference * static_cast<float>(engine::Screen::Height()) / 960.0f; }

engine::Vec2 ScreenSize() {
  return {static_cast<float>(engine::Screen::Width()), static_cast<float>(engine::Screen::Height())};
}

// Meant to be called every frame with the wanted state: SetActive is reached only when the
// object's own flag differs. An empty handle is ignored, so a pointer left out of the scene data
// simply never shows.
void SetShown(engine::Handle<engine::GameObject> object, bool shown) {
  if (engine::GameObject* o = object.Get(); o != nullptr && o->ActiveSelf() != shown) o->SetActive(shown);
}

void SetShown(engine::Handle<engine::RectTransform> rect, bool shown) {
  if (engine::RectTransform* r = rect.Get()) SetShown(engine::Handle<engine::GameObject>(&r->gameObject()), shown);
}

/// Screen pixels to the canvas units of the rect's parent (anchored at the bottom-left).
Vec2 ToCanvas(const engine::RectTransform& rect, Vec2 pixels) {
  const engine::Canvas* canvas = engine::Canvas::RootOf(rect.gameObject());
  // The floor keeps the division finite when the scale factor is zero. With a factor of 2, pixel
  // (200, 100) becomes canvas unit (100, 50); without a canvas, pixels pass through unchanged.
  const float scale = canvas != nullptr ? std::max(canvas->ScaleFactor(), 1e-4f) : 1.0f;
  return pixels / scale;
}

}  // namespace

// --- 1. Edge marks --------------------------------------------------------------------------

EdgeMark PlaceOnEdge(Vec3 screen, Vec2 size, float margin) {
  EdgeMark mark;
  // Depth zero counts as behind, so a point in the camera's plane never passes as on screen,
  // whatever its x and y.
  const bool behind = screen.z <= 0.0f;
  const bool inside = !behind && screen.x >= 0.0f && screen.x <= size.x && screen.y >= 0.0f && screen.y <= size.y;
  if (inside) return mark;
  mark.offScreen = true;
  const Vec2 center = size * 0.5f;
  Vec2 toward = Vec2(screen) - center;
  if (behind) toward = -toward;  // a point behind the camera projects mirrored through the centre
  // A point that projects onto the centre gives no direction; down is chosen. This also keeps at
  // least one axis large enough for the division below.
  if (glm::length(toward) < 1e-3f) toward = Vec2(0.0f, -1.0f);
  // Along the ray from the centre, to where it meets the rect shrunk by the margin.
  const Vec2 half = glm::max(center - Vec2(margin), Vec2(1.0f));
  // Each quotient is the factor that takes the ray to one pair of edges; the smaller one is met
  // first. On a 540x960 screen with margin 70, half is (200, 410). A point at (1070, 890) gives
  // toward (800, 410), factors 0.25 and 1, and so the position (470, 582.5). For a point behind
  // the camera the factor may exceed 1, which pushes the mark outward to the edge. The lower bound
  // of 1 on half keeps the rect from turning inside out when the margin exceeds half the screen.
  const float reach = std::min(std::abs(toward.x) > 1e-6f ? half.x / std::abs(toward.x) : std::numeric_limits<float>::max(),
                               std::abs(toward.y) > 1e-6f ? half.y / std::abs(toward.y) : std::numeric_limits<float>::max());
  mark.position = center + toward * reach;
  // x is negated because a positive angle turns left: a target straight to the right gives -90,
  // one straight to the left 90. The arrow's image must therefore point up when unrotated.
  mark.angle = glm::degrees(std::atan2(-toward.x, toward.y));  // counter-clockwise from up
  return mark;
}

bool ShowEdgeArrow(engine::RectTransform& arrow, const engine::Camera& camera, Vec3 world, float margin) {
  const EdgeMark mark = PlaceOnEdge(camera.WorldToScreenPoint(world), ScreenSize(), margin);
  SetShown(engine::Handle<engine::RectTransform>(&arrow), mark.offScreen);
  if (!mark.offScreen) return false;
  arrow.SetAnchoredPosition(ToCanvas(arrow, mark.position));
  arrow.transform().SetLocalEulerAngles({0.0f, 0.0f, mark.angle});
  return true;
}

const char* HintStepName(HintStep step) {
  switch (step) {
    case HintStep::None: return "none";
    case HintStep::Mine: return "mine";
    case HintStep::EnterShop: return "enter the shop";
    case HintStep::BuyUnit: return "buy a unit";
  }
  // Reached only by a value outside the enum. The switch has no default, so compilers can warn
  // when a new step lacks its name.
  return "?";
}

// --- 2. The tutorial's steps and pointers ----------------------------------------------------

void TutorialGuide::Awake() {
  Communicator& hub = Communicator::Instance();
  hub.OnGameStart.Subscribe(this, &TutorialGuide::OnGameStart);
  hub.OnGameEnd.Subscribe(this, &TutorialGuide::OnGameEnd);
  // _step is still None here, and that is what makes this call hide all three arrows.
  ShowPointers();
}

void TutorialGuide::OnDestroy() {
  // The hub may already be gone when the scene is torn down, hence the check. The pairs mirror
  // those in Awake; a handler added there belongs here too.
  if (auto* hub = engine::FindObjectOfType<Communicator>(true)) {
    hub->OnGameStart.Unsubscribe(this, &TutorialGuide::OnGameStart);
    hub->OnGameEnd.Unsubscribe(this, &TutorialGuide::OnGameEnd);
  }
}

void TutorialGuide::OnGameStart() {
  const LevelControl::LevelLoader* loader = _levelLoader.Get();
  // The tutorial levels are played on the first pass only; later passes skip them.
  _tutorial = loader != nullptr && Tamsel::Scripts::LevelInfoContainer::LevelLoop() < 2 &&
              loader->IsTutorialLevel(Tamsel::Scripts::LevelInfoContainer::CurrentLevel());
  // Set on every level, tutorial or not; NextStep needs both flags before it gives a step.
  _playing = true;
  _landed = false;
  // What the pointer can lead to stands from the level's build on.
  _points.clear();
  // Both lists are emptied before the level is looked up, so without a loader or level no handles
  // from the previous game remain.
  _zones.clear();
  if (const LevelControl::Level* level = loader != nullptr ? loader->GameLevel.Get() : nullptr) {
    for (auto* point : level->gameObject().GetComponentsInChildren<ResourceBehaviour::ResourcePoint>(true))
      _points.emplace_back(point);
    // Zones of other sides' towers are left out here for good. Whether a zone is active and its
    // tower alive can change during play, so NextStep tests that each frame.
    for (auto* zone : level->gameObject().GetComponentsInChildren<Shop::ShopItem>(true))
      if (zone->Tower() != nullptr && zone->Tower()->PlayerType == UnitsBehaviour::PlayerType::Player)
        _zones.emplace_back(zone);
  }
  // The count is compared with this baseline, not with zero: if 3 purchases were already paid, the
  // tutorial ends when the count reaches 4.
  const Shop::BuyingProcessor* processor = _player ? _player->GetComponent<Shop::BuyingProcessor>() : nullptr;
  _purchasesAtStart = processor != nullptr ? processor->PaidPurchases() : 0;
}

void TutorialGuide::OnGameEnd() {
  _playing = false;
  // Cleared and shown at once, so the pointers vanish with the game's end and not at the next
  // LateUpdate.
  _step = HintStep::None;
  ShowPointers();
}

// Works the step out afresh each frame instead of advancing a counter, so it can also go back: if
// the panel closes before a purchase, EnterShop returns. Only _landed is remembered. _target is
// written only by the two searches, so it means something only for Mine and EnterShop.
HintStep TutorialGuide::NextStep() {
  if (!_playing || !_tutorial) return HintStep::None;
  engine::GameObject* player = _player.Get();
  const Shop::BuyingProcessor* processor = player != nullptr ? player->GetComponent<Shop::BuyingProcessor>() : nullptr;
  if (processor == nullptr || processor->PaidPurchases() > _purchasesAtStart) return HintStep::None;  // done
  // Not while the character still drops in.
  const auto* motor = player->GetComponent<engine::CharacterMotor>();
  // _landed latches on the first stable ground, so later hops or falls don't make the pointer
  // flicker. A character without a motor counts as landed.
  if (!_landed && motor != nullptr && !motor->GroundingStatus().isStableOnGround) return HintStep::None;
  _landed = true;
  const Shop::ShopButtons* panel = Shop::ShopButtons::Instance.Get();
  const auto* backpack = UnitsBehaviour::Player::BackPack::Instance.Get();
  if (panel == nullptr || backpack == nullptr) return HintStep::None;

  // The units offered on this level, and whether the backpack pays for one of them.
  bool canPay = false;
  // With offered units paid in types 0 and 2 the mask is binary 101, and a point of type 1 is
  // passed over below. The shift needs type values smaller than the bits in an unsigned.
  unsigned paying = 0;  // a bit per resource type
  for (const auto& handle : panel->Buttons()) {
    const Shop::ShopButton* button = handle.Get();
    if (button == nullptr || !button->gameObject().ActiveInHierarchy() || !button->UnitInfo || !button->UnitInfo->ResourceInfo)
      continue;
    const auto type = button->UnitInfo->ResourceInfo->ResourceType;
    paying |= 1u << static_cast<unsigned>(type);
    // One affordable unit is enough, and an amount equal to the price pays. The type's bit is set
    // above even when the amount falls short, since that is when the mining search needs it.
    if (backpack->GetAmount(type) >= button->UnitInfo->Price) canPay = true;
  }
  const Vec3 at = player->transform().Position();
  if (!canPay) {
    // The nearest point that can be mined now and pays for an offered unit.
    float best = std::numeric_limits<float>::max();
    for (const auto& handle : _points) {
      const ResourceBehaviour::ResourcePoint* point = handle.Get();
      if (point == nullptr || !point->gameObject().ActiveInHierarchy() || !point->CanMine() ||
          (paying & (1u << static_cast<unsigned>(point->ResourceType))) == 0)
        continue;
      const Vec3 p = point->transform().Position();
      // Distance on the ground plane; height is ignored. As this runs every frame, the target may
      // change while the character walks.
      const float d = glm::length(Vec2(p.x - at.x, p.z - at.z));
      if (d < best) {
        best = d;
        _target = p;
      }
    }
    // best stays at the maximum when no point qualified; the step is then None and the old _target
    // goes unused.
    return best < std::numeric_limits<float>::max() ? HintStep::Mine : HintStep::None;
  }
  if (!panel->Shown()) {
    float best = std::numeric_limits<float>::max();
    for (const auto& handle : _zones) {
      const Shop::ShopItem* zone = handle.Get();
      const BattleBehaviour::ShopTower* tower = zone != nullptr ? zone->Tower() : nullptr;
      // A fallen tower's zone is skipped, so the pointer moves on to the nearest zone whose tower
      // still stands.
      if (tower == nullptr || !zone->gameObject().ActiveInHierarchy() || !tower->IsAlive()) continue;
      const Vec3 p = zone->transform().Position();
      const float d = glm::length(Vec2(p.x - at.x, p.z - at.z));
      if (d < best) {
        best = d;
        _target = p;
      }
    }
    return best < std::numeric_limits<float>::max() ? HintStep::EnterShop : HintStep::None;
  }
  return HintStep::BuyUnit;
}

void TutorialGuide::LateUpdate() {
  // Unscaled time keeps the arrows bouncing at the same pace when game time is slowed or stopped.
  _clock += static_cast<float>(engine::Time::UnscaledDeltaTime());
  // NextStep must come first: it writes the _target that ShowPointers reads.
  _step = NextStep();
  ShowPointers();
}

void TutorialGuide::ShowPointers() {
  const bool world = _step == HintStep::Mine || _step == HintStep::EnterShop;
  // Runs between 0 and 1, touching 0 about every 0.79 seconds (pi / 4).
  const float bounce = std::abs(std::sin(_clock * 4.0f));
  SetShown(_worldArrow, world);
  // Found once: the search walks the whole scene.
  const engine::Camera* camera = world ? engine::Camera::Main() : nullptr;
  if (engine::GameObject* arrow = _worldArrow.Get(); arrow != nullptr && world) {
    // Turned like the camera, so it always reads as an arrow pointing down on the screen.
    const engine::Quat facing = camera != nullptr ? camera->transform().Rotation() : engine::kQuatIdentity;
    // Over a point's top; over a zone, its tip at the middle of the zone's volume, low over the ground.
    const float lift = _step == HintStep::Mine ? 2.4f : 0.0f;
    // The lift is along the world's up, the bounce along the camera's, so the arrow moves
    // vertically on screen at any pitch.
    arrow->transform().SetPositionAndRotation(_target + Vec3(0.0f, lift, 0.0f) + facing * Vec3(0.0f, 0.45f * bounce, 0.0f),
                                              facing);
  }
  bool edge = false;
  if (engine::RectTransform* rect = _edgeArrow.Get(); rect != nullptr && world && camera != nullptr)
    edge = ShowEdgeArrow(*rect, *camera, _target + Vec3(0.0f, 1.0f, 0.0f), Pixels(kEdgeMargin));
  // ShowEdgeArrow hides the arrow itself when the target is in view; this covers the frames where
  // it wasn't called, for want of a world step or a camera.
  if (!edge) SetShown(_edgeArrow, false);

  // Over the first unit button that can be bought now.
  bool overButton = false;
  if (engine::RectTransform* arrow = _buttonArrow.Get(); arrow != nullptr && _step == HintStep::BuyUnit)
    if (const Shop::ShopButtons* panel = Shop::ShopButtons::Instance.Get())
      for (const auto& handle : panel->Buttons()) {
        const Shop::ShopButton* button = handle.Get();
        const engine::Button* click = button != nullptr ? button->GetButton() : nullptr;
        // Whether a unit can be bought is read from the button's interactable state, not worked
        // out again from prices.
        if (click == nullptr || !button->gameObject().ActiveInHierarchy() || !click->Interactable()) continue;
        const auto& rect = engine::RectTransform::Of(button->gameObject());
        const engine::Canvas* canvas = engine::Canvas::RootOf(button->gameObject());
        if (canvas == nullptr) continue;
        const auto corners = rect.WorldCorners();  // bottom-left, top-left, top-right, bottom-right
        const Vec2 top = canvas->WorldToScreenPoint((corners[1] + corners[2]) * 0.5f);
        // The gap runs from 40 to 54 reference pixels. Screen pixels are the common ground here:
        // the button's canvas gives them, and ToCanvas converts them with the scale of the arrow's
        // own canvas.
        arrow->SetAnchoredPosition(ToCanvas(*arrow, top + Vec2(0.0f, Pixels(40.0f + 14.0f * bounce))));
        arrow->transform().SetLocalEulerAngles({0.0f, 0.0f, 180.0f});  // pointing down
        overButton = true;
        break;
      }
  SetShown(_buttonArrow, overButton);
}

// --- 3. The tower alarm ---------------------------------------------------------------------

void TowerAlarm::Awake() {
  Communicator& hub = Communicator::Instance();
  hub.OnGameStart.Subscribe(this, &TowerAlarm::OnGameStart);
  hub.OnGameEnd.Subscribe(this, &TowerAlarm::OnGameEnd);
  SetShown(_marker, false);
}

void TowerAlarm::OnDestroy() {
  if (auto* hub = engine::FindObjectOfType<Communicator>(true)) {
    hub->OnGameStart.Unsubscribe(this, &TowerAlarm::OnGameStart);
    hub->OnGameEnd.Unsubscribe(this, &TowerAlarm::OnGameEnd);
  }
}

void TowerAlarm::OnGameStart() {
  const LevelControl::LevelLoader* loader = _levelLoader.Get();
  // The opposite of TutorialGuide's test, so the two never point on the same level. Without a
  // loader it is true, but then there are no towers to watch.
  _playing = loader == nullptr || !(Tamsel::Scripts::LevelInfoContainer::LevelLoop() < 2 &&
                                    loader->IsTutorialLevel(Tamsel::Scripts::LevelInfoContainer::CurrentLevel()));
  // The towers stand from the level's build on; none is added while it is played.
  _watches.clear();
  // Each watch starts from the tower's current health, so the first frame sees no drop, and from a
  // hit time long past, so nothing counts as under attack.
  if (const LevelControl::Level* level = loader != nullptr ? loader->GameLevel.Get() : nullptr)
    for (auto* tower : level->gameObject().GetComponentsInChildren<BattleBehaviour::ShopTower>(true))
      if (tower->PlayerType == UnitsBehaviour::PlayerType::Player)
        _watches.push_back({tower, tower->CurrentHealth(), -1000.0f});
}

void TowerAlarm::OnGameEnd() {
  _playing = false;
  _watches.clear();
  _marked = nullptr;
  // Needed here because LateUpdate returns early once _playing is false and would leave the marker
  // standing.
  SetShown(_marker, false);
}

void TowerAlarm::LateUpdate() {
  // Scaled time, counted even between games and never reset; only differences to lastHit matter.
  _clock += static_cast<float>(engine::Time::DeltaTime());
  if (!_playing) return;
  // Destroyed towers go first, as the loops below use the handles without a null test.
  std::erase_if(_watches, [](const Watch& w) { return w.tower.Get() == nullptr; });
  for (Watch& w : _watches) {
    const int health = w.tower->CurrentHealth();
    // Only a drop counts as a hit. From 60 to 50 stamps the time; healing to 55 just raises the
    // baseline, so a fall to 52 stamps it again.
    if (health < w.health) w.lastHit = _clock;
    w.health = health;
  }

  _marked = nullptr;
  engine::RectTransform* marker = _marker.Get();
  // Looked for only when a tower is under attack: the search walks the whole scene.
  const engine::Camera* camera = nullptr;
  bool cameraSought = false;
  float latest = -1000.0f;
  for (const Watch& w : _watches) {
    BattleBehaviour::ShopTower* tower = w.tower.Get();
    // A hit at 10.0 counts up to and including 13.0. Among towers hit in the same frame the first
    // in the list wins.
    if (_clock - w.lastHit > kAttackWindow || !tower->IsAlive() || w.lastHit <= latest) continue;
    if (!cameraSought) {
      camera = engine::Camera::Main();
      cameraSought = true;
    }
    if (camera == nullptr) continue;
    const Vec3 screen = camera->WorldToScreenPoint(tower->transform().Position() + Vec3(0.0f, 2.0f, 0.0f));
    // A tower in view is skipped without touching latest, so one hit earlier but off screen can
    // still be marked.
    if (!PlaceOnEdge(screen, ScreenSize(), Pixels(kEdgeMargin)).offScreen) continue;
    _marked = tower;
    latest = w.lastHit;
  }
  // Comes after the search, so Marked() is right even without a marker in the scene.
  if (marker == nullptr) return;
  // A marked tower implies a camera, since the loop marks none without one; that makes the
  // dereference below valid.
  if (BattleBehaviour::ShopTower* tower = _marked.Get())
    ShowEdgeArrow(*marker, *camera, tower->transform().Position() + Vec3(0.0f, 2.0f, 0.0f), Pixels(kEdgeMargin));
  else
    SetShown(_marker, false);
}

}  // namespace content
