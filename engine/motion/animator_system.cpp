#include "engine/motion/animator_system.h"

#include <cstddef>

#include "engine/motion/animator.h"

namespace engine {

AnimatorSystem::AnimatorSystem(Runtime& runtime) : _runtime(runtime) {
  _phaseHandler = runtime.AddPhaseHandler(Phase::Animators, [this] {
    Advance(_runtime.DeltaTime(), _runtime.UnscaledDeltaTime());
  });
}

AnimatorSystem::~AnimatorSystem() { _runtime.RemovePhaseHandler(_phaseHandler); }

AnimatorSystem& AnimatorSystem::Get() { return Runtime::Current().GetService<AnimatorSystem>(); }

void AnimatorSystem::Register(Animator& animator) { _animators.emplace_back(&animator); }

void AnimatorSystem::Advance(double scaledDelta, double unscaledDelta) {
  // One pass that also drops the gone as it meets them. Event handlers may create animators
  // (they join next frame: by index, up to the count at the start, as the list may grow
  // meanwhile) or destroy any of them (their handles read absent; those already passed go on
  // the next pass).
  const size_t count = _animators.size();
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    Animator* a = _animators[i].Get();
    if (a == nullptr) continue;
    if (kept != i) _animators[kept] = _animators[i];
    ++kept;
    if (!a->IsActiveAndEnabled()) continue;
    a->Advance(a->GetUpdateMode() == Animator::UpdateMode::UnscaledTime ? unscaledDelta : scaledDelta);
  }
  // Those that joined during the pass close up behind the kept ones.
  _animators.erase(_animators.begin() + static_cast<std::ptrdiff_t>(kept),
                   _animators.begin() + static_cast<std::ptrdiff_t>(count));
}

}  // namespace engine
