/*
 * Enabling zeroes both the fill and its target, so a target set while the bar was hidden is lost.
 * After that each late update closes part of the gap.
 */
#include "framework/ui/progress_bar.h"

#include <algorithm>
#include <string>

#include "engine/core/runtime.h"
#include "framework/flow/level_info_container.h"

namespace Tamsel::UI::Scripts {

void ProgressBar::OnEnable() {
  const int32_t level = Tamsel::Scripts::LevelInfoContainer::CurrentUILevel();
  if (engine::Text* from = _fromLevel.Get()) from->SetText(std::to_string(level));
  if (engine::Text* to = _toLevel.Get()) to->SetText(std::to_string(level + 1));
  if (engine::Image* bar = _progressBar.Get()) bar->SetFillAmount(0.0f);
  _currentProgress = 0.0f;
}

void ProgressBar::LateUpdate() {
  engine::Image* bar = _progressBar.Get();
  if (bar == nullptr) return;
  const float f = bar->FillAmount();
  // The clamp prevents overshoot. At speed 1 with target 0.5, a 0.1 s frame moves an empty bar to
  // 0.05, and a 2 s frame lands exactly on 0.5.
  const float step = std::clamp(static_cast<float>(engine::Time::DeltaTime()) * _speed, 0.0f, 1.0f);
  bar->SetFillAmount(f + (_currentProgress - f) * step);
}

}  // namespace Tamsel::UI::Scripts
