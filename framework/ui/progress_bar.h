#pragma once
// The progress bar of the in-game screen: a filled image between the current and the next level
// number. The fill follows its target exponentially after every frame's updates; nothing in the
// game sets the target, so it stays empty unless SetProgress is called.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace Tamsel::UI::Scripts {

class ProgressBar final : public engine::Component {
 public:
  /// Scene data.
  void SetParts(engine::Image* progressBar, engine::Text* fromLevel, engine::Text* toLevel) {
    _progressBar = progressBar;
    _fromLevel = fromLevel;
    _toLevel = toLevel;
  }
  /// Scene data: how fast the fill follows its target (default 1).
  void SetSpeed(float speed) { _speed = speed; }

  /// The fill the bar moves towards, 0 to 1.
  void SetProgress(float progress) { _currentProgress = progress; }
  float CurrentProgress() const { return _currentProgress; }

 protected:
  /// Each time it is shown: the level numbers, and an empty bar.
  void OnEnable() override;
  /// fill += (target − fill) × clamp(frame time × speed, 0, 1): frame-rate dependent.
  void LateUpdate() override;

 private:
  float _speed = 1.0f;
  engine::Handle<engine::Image> _progressBar;
  engine::Handle<engine::Text> _fromLevel;
  engine::Handle<engine::Text> _toLevel;
  float _currentProgress = 0.0f;
};

}  // namespace Tamsel::UI::Scripts
