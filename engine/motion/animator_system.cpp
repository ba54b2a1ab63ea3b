#include "engine/motion/animator_system.h"

#include <algorithm>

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
  std::erase_if(_animators, [](const Handle<Animator>& a) { return !a; });
  // Event handlers may create animators (they join next frame: by index, up to the count at the
  // start, as the list may grow meanwhile) or destroy any of them (their handles read absent).
  const size_t count = _animators.size();
  for (size_t i = 0; i < count; ++i) {
    Animator* a = _animators[i].Get();
    if (a == nullptr || !a->IsActiveAndEnabled()) continue;
    a->Advance(a->GetUpdateMode() == Animator::UpdateMode::UnscaledTime ? unscaledDelta : scaledDelta);
  }
}

}  // namespace engine
