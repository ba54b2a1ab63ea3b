#pragma once
// Advances every enabled animator in the Animators phase of each frame, in the order the
// animators woke.

#include <vector>

#include "engine/core/object.h"
#include "engine/core/runtime.h"

namespace engine {

class Animator;

class AnimatorSystem : public Service {
 public:
  explicit AnimatorSystem(Runtime& runtime);
  ~AnimatorSystem() override;
  AnimatorSystem(const AnimatorSystem&) = delete;
  AnimatorSystem& operator=(const AnimatorSystem&) = delete;

  static AnimatorSystem& Get();

  void Register(Animator& animator);
  /// Steps each enabled animator by the scaled frame delta (or the unscaled one for animators
  /// in unscaled mode).
  void Advance(double scaledDelta, double unscaledDelta);

 private:
  Runtime& _runtime;
  int _phaseHandler = 0;
  std::vector<Handle<Animator>> _animators;
};

}  // namespace engine
