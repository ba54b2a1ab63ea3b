#pragma once
// Plays a feedback preset on its object. Steps without a delay run inside Play, in list
// order; delayed ones run from a timed routine of this component, so they are dropped if the
// object is deactivated or destroyed first. Play on an inactive object does nothing, like
// any routine there.

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "kits/haptics/feedback_preset.h"

namespace kits::haptics {

class FeedbackPlayer : public engine::Component {
 public:
  const FeedbackPreset& Preset() const { return _preset; }
  void SetPreset(FeedbackPreset preset) { _preset = std::move(preset); }

  void Play();
  /// Drops the delayed steps still waiting.
  void Stop() { StopAllCoroutines(); }
  /// How many times Play has started the preset.
  int PlayCount() const { return _playCount; }

 private:
  void Run(const FeedbackStep& step);
  engine::Routine RunDelayed(std::vector<FeedbackStep> steps);

  FeedbackPreset _preset;
  int _playCount = 0;
};

}  // namespace kits::haptics
