#include "kits/haptics/feedback_player.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "kits/haptics/haptics.h"

namespace kits::haptics {

using engine::Routine;
namespace Time = engine::Time;

void FeedbackPlayer::Play() {
  if (!Exists() || !gameObject().ActiveInHierarchy()) return;
  ++_playCount;
  std::vector<FeedbackStep> later;
  for (const FeedbackStep& step : _preset.steps) {
    if (step.delay > 0.0) {
      later.push_back(step);
    } else {
      Run(step);
    }
  }
  if (later.empty()) return;
  std::stable_sort(later.begin(), later.end(), [](const auto& a, const auto& b) { return a.delay < b.delay; });
  StartCoroutine(RunDelayed(std::move(later)));
}

Routine FeedbackPlayer::RunDelayed(std::vector<FeedbackStep> steps) {
  // Each step waits for its delay from the start, not from the step before: waits end on
  // frame boundaries, and chaining them would add up the overshoot.
  const double start = Time::GameTime();
  for (const FeedbackStep& step : steps) {
    const double due = start + step.delay;
    if (Time::GameTime() + 1e-9 < due) co_await engine::WaitUntil([due] { return Time::GameTime() + 1e-9 >= due; });
    Run(step);
  }
}

void FeedbackPlayer::Run(const FeedbackStep& step) {
  switch (step.kind) {
    case FeedbackStep::Kind::Haptic: Haptics::Play(step.haptic); return;
    case FeedbackStep::Kind::CameraShake: Haptics::Get().Shake(step.amplitude, step.duration); return;
    case FeedbackStep::Kind::Call:
      if (step.call) step.call(gameObject());
      return;
  }
}

}  // namespace kits::haptics
