/*
 * Runs the chopping loop as a handshake between a coroutine and two animation messages. The
 * coroutine polls the reach sphere each fixed step, and on finding something minable it raises
 * `_isMining`, sets the animator's Chop flag and shows a tool. It then sleeps until DisarmTool
 * clears `_isMining`, while HitResource does the actual mining. The coroutine and DisarmTool
 * refill the same `_inReach` buffer, so its contents hold only until the next query.
 */
#include "game/player/mining.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/player/resource_point.h"
#include "kits/haptics/haptics.h"
#include "kits/sound/sound_kit.h"

namespace UnitsBehaviour::Player {

using ResourceBehaviour::ResourcePoint;
using ResourceBehaviour::ResourceType;

namespace {
constexpr double kCoolDown = 0.5;
}

Mining::Mining() {
  RegisterMessage("HitResource", [this] { HitResource(); });
  RegisterMessage("DisarmTool", [this] { DisarmTool(); });
}

void Mining::OnEnable() {
  _animator = GetComponent<engine::Animator>();
  StartCoroutine(WatchForResources());
}

std::vector<ResourcePoint*> Mining::GetAllResourcesInPoint() const {
  std::vector<ResourcePoint*> points;
  FindResourcesInPoint(points);
  return points;
}

void Mining::FindResourcesInPoint(std::vector<ResourcePoint*>& points) const {
  points.clear();
  const engine::GameObject* centre = _miningPoint.Get();
  // Without a mining point the list stays empty, so the watch idles and DisarmTool ends any
  // chopping under way.
  if (centre == nullptr) return;
  engine::Physics::OverlapSphere(centre->transform().Position(), _sphereSize, kResourceLayerMask, _hits);
  for (engine::Collider* collider : _hits) {
    ResourcePoint* point = collider->gameObject().GetComponentInParent<ResourcePoint>();
    // One point may own several colliders. Listed once per collider, a point with three of them in
    // the sphere would lose three units per impact instead of one.
    if (point != nullptr && std::find(points.begin(), points.end(), point) == points.end()) points.push_back(point);
  }
}

bool Mining::AnyMinable(const std::vector<ResourcePoint*>& points) {
  return std::any_of(points.begin(), points.end(), [](const ResourcePoint* p) { return p->CanMine(); });
}

engine::Routine Mining::WatchForResources() {
  while (true) {
    FindResourcesInPoint(_inReach);
    const std::vector<ResourcePoint*>& points = _inReach;
    if (!AnyMinable(points)) {
      co_await engine::NextFixedStep();
      continue;
    }
    // AnyMinable returned true, so `points` is not empty and front() below is valid.
    _isMining = true;
    if (engine::Animator* animator = _animator.Get()) animator->SetBool(Chop, true);
    // The first point in reach names the tool, whether or not that one can be mined.
    const engine::Handle<engine::GameObject>& tool = points.front()->ResourceType == ResourceType::Wood ? _axe : _pickaxe;
    if (engine::GameObject* shown = tool.Get()) shown->SetActive(true);

    // Only DisarmTool lowers the flag, so the chop clip has to keep sending its message for the
    // watch to resume.
    co_await engine::WaitWhile([this] { return _isMining; });
    co_await engine::WaitForSeconds(kCoolDown);
    co_await engine::NextFixedStep();
  }
}

namespace {
kits::sound::Cue ImpactCue(ResourceType type) {
  switch (type) {
    case ResourceType::Iron: return kits::sound::Cue::ImpactIron;
    case ResourceType::Stone: return kits::sound::Cue::ImpactStone;
    case ResourceType::Wood: return kits::sound::Cue::ImpactWood;
  }
  // Reached only by a value outside the three named types, which then sounds like stone.
  return kits::sound::Cue::ImpactStone;
}
}  // namespace

void Mining::HitResource() {
  engine::GameObject* head = _head.Get();
  engine::Transform& target = head != nullptr ? head->transform() : transform();
  for (ResourcePoint* point : GetAllResourcesInPoint()) {
    if (!point->CanMine()) continue;
    kits::haptics::Haptics::Play(kits::haptics::HapticType::LightImpact);
    kits::sound::SoundKit::Play(ImpactCue(point->ResourceType));
    point->Mine(1, target);
  }
}

void Mining::DisarmTool() {
  FindResourcesInPoint(_inReach);
  if (AnyMinable(_inReach)) return;
  // Nothing records which tool was shown, so both are hidden.
  if (engine::GameObject* pickaxe = _pickaxe.Get()) pickaxe->SetActive(false);
  if (engine::GameObject* axe = _axe.Get()) axe->SetActive(false);
  if (engine::Animator* animator = _animator.Get()) animator->SetBool(Chop, false);
  _isMining = false;
}

}  // namespace UnitsBehaviour::Player
