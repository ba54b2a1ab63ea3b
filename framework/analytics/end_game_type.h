#pragma once
// How a level ended, as the analytics report it.

#include <cstdint>

namespace Tamsel::Scripts {

enum class EndGameType : int32_t { Win = 0, Lose = 1, Restart = 2, Leave = 3 };

}  // namespace Tamsel::Scripts
