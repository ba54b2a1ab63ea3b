#pragma once
// What every level label of the screens shows: "LEVEL " and the level number on screen.

#include <cstdint>
#include <string>

#include "framework/flow/level_info_container.h"

namespace Tamsel::UI::Scripts {

inline std::string LevelLabelText() {
  return "LEVEL " + std::to_string(Tamsel::Scripts::LevelInfoContainer::CurrentUILevel());
}

}  // namespace Tamsel::UI::Scripts
