/*
 * Turns mining hits into flying pieces, breaking parts and a timed refill. `_resourcesLeft` is
 * both the count and, less one, the index of the next entry to take, so the list is used up from
 * its end. Taking the last unit starts a routine that waits and then walks the list forwards, each
 * finished regrowth calling for the next. The count stays zero until that walk ends, so hits in
 * between take nothing.
 */
#include "game/player/resource_point.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/view/mesh_renderer.h"
#include "game/player/mining_piece.h"

namespace ResourceBehaviour {

namespace {
constexpr double kEffectLifetime = 5.0;
constexpr float kBreakTime = 0.2f;
constexpr float kShakeTime = 1.0f;
constexpr int kShakeVibrato = 10;
constexpr float kShakeRandomness = 90.0f;

// The centre of the part's look; its position when it has none.
engine::Vec3 CentreOf(const engine::GameObject& part) {
  if (const auto* look = part.GetComponent<engine::MeshRenderer>()) return look->WorldBounds().center;
  return part.transform().Position();
}
}  // namespace

void ResourcePoint::OnChangeAmount() {
  if (_amount < static_cast<int>(_parts.size())) _parts.resize(static_cast<size_t>(_amount));
  while (static_cast<int>(_parts.size()) < _amount) _parts.push_back(MiningPart{});
  _resourcesLeft = _amount;
}

const MiningPart* ResourcePoint::LastDetaching() const {
  for (auto it = _parts.rbegin(); it != _parts.rend(); ++it)
    if (it->ShouldDetach) return &*it;
  return nullptr;
}

// With 2 units left and a strength of 3, the second pass empties the point and starts the respawn,
// and the third returns before the shakes. A strength of 0 takes nothing but still shakes the
// parts.
void ResourcePoint::Mine(int strength, engine::Transform& attachPoint) {
  for (int i = 0; i < strength; ++i) {
    const int index = _resourcesLeft - 1;
    if (index < 0) return;  // empty: no shake either
    _resourcesLeft = index;
    if (index < static_cast<int>(_parts.size())) {
      const MiningPart& entry = _parts[static_cast<size_t>(index)];
      // With five entries of which the first three detach, units 5 and 4 spray out of entry 2,
      // then entries 2, 1 and 0 break off themselves.
      if (entry.ShouldDetach) {
        if (engine::GameObject* part = entry.PartTransform.Get()) {
          SpawnParts(attachPoint, *part);
          SpawnEffect(*part);
          DisableParts(static_cast<size_t>(index), *part);
        }
      } else if (const MiningPart* source = LastDetaching(); source != nullptr && source->PartTransform) {
        SpawnParts(attachPoint, *source->PartTransform);
      } else {
        // Nothing in the list breaks off: the pieces come out of the point itself.
        SpawnParts(attachPoint, gameObject());
      }
    }
    if (_resourcesLeft == 0) StartCoroutine(Respawn());
  }

  _shakes.resize(_parts.size());
  // Entries below the count are the ones not yet taken: with 2 left, only 0 and 1 can shake.
  for (int i = 0; i < _resourcesLeft && i < static_cast<int>(_parts.size()); ++i) {
    const MiningPart& entry = _parts[static_cast<size_t>(i)];
    engine::GameObject* part = entry.PartTransform.Get();
    if (!entry.ShouldDetach || part == nullptr) continue;
    // A shake ends where it started; one started inside another would leave the part off its
    // place, so the running one is finished first.
    _shakes[static_cast<size_t>(i)].Complete();
    _shakes[static_cast<size_t>(i)] = engine::Tween::ShakePosition(part->transform(), kShakeTime, _shakeStrength,
                                                                   kShakeVibrato, kShakeRandomness, false, true);
  }
}

void ResourcePoint::SpawnParts(engine::Transform& toTarget, engine::GameObject& part) {
  const int count = engine::Random::Range(_numRange.x, _numRange.y);
  const engine::Vec3 centre = CentreOf(part);
  if (count <= 0 || !_piecePrefab) return;
  for (int i = 0; i < count; ++i) {
    engine::GameObject& copy = engine::Instantiate(_piecePrefab, centre, engine::kQuatIdentity);
    // Only x and z of the random direction are used: (0.6, 0.8, 0) at strength 10 launches the
    // piece at (6, 10, 0).
    const engine::Vec3 u = engine::Random::OnUnitSphere();
    if (auto* piece = copy.GetComponent<MiningPiece>())
      piece->InitializeFromMining(toTarget, {u.x * _strength, _strength, u.z * _strength});
  }
}

void ResourcePoint::SpawnEffect(engine::GameObject& part) {
  if (!_destructionEffect) return;
  engine::GameObject& effect = engine::Instantiate(_destructionEffect, CentreOf(part), engine::kQuatIdentity);
  engine::Destroy(effect, kEffectLifetime);
}

void ResourcePoint::DisableParts(size_t index, engine::GameObject& part) {
  const engine::Handle<engine::GameObject> handle(&part);
  // Only ever grown here, so shrinks already stored keep their slots, which share their index with
  // `_parts`.
  if (_breaks.size() < _parts.size()) _breaks.resize(_parts.size());
  _breaks[index] = engine::Tween::Scale(part.transform(), engine::kVecZero, kBreakTime).OnComplete([handle] {
    if (engine::GameObject* p = handle.Get()) p->SetActive(false);
  });
}

engine::Routine ResourcePoint::Respawn() {
  _resourceRecharge = true;
  _rescaleAmount = 0;
  co_await engine::WaitForSeconds(_respawnTime);
  Rescale();
}

// Each call starts at most one regrowth and returns; its completion calls again. With three
// detaching entries followed by two others, three calls regrow a part each and the fourth skips
// the rest and refills the point.
void ResourcePoint::Rescale() {
  while (_rescaleAmount < static_cast<int>(_parts.size())) {
    const MiningPart& entry = _parts[static_cast<size_t>(_rescaleAmount)];
    // Moved on before the tween starts, so the next call continues with the following entry; from
    // here on the current one is `_rescaleAmount - 1`.
    ++_rescaleAmount;
    engine::GameObject* part = entry.PartTransform.Get();
    if (!entry.ShouldDetach || part == nullptr) continue;  // it never went
    // A respawn time shorter than the shrink: the shrink must not hide the part once it regrows.
    if (static_cast<size_t>(_rescaleAmount - 1) < _breaks.size()) _breaks[static_cast<size_t>(_rescaleAmount - 1)].Kill();
    part->SetActive(true);
    const engine::Handle<ResourcePoint> self(this);
    engine::Tween::Scale(part->transform(), engine::kVecOne, _rescaleTime)
        .SetEase(engine::Ease::OutBack)
        .OnComplete([self] {
          if (ResourcePoint* point = self.Get()) point->Rescale();
        });
    return;
  }
  // Reached only when no entry is left to regrow; both values change together, so CanMine turns
  // true only for a refilled point.
  _resourceRecharge = false;
  _resourcesLeft = _amount;
}

}  // namespace ResourceBehaviour
