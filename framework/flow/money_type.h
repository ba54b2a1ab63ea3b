#pragma once
// The two amounts of coins: the persisted balance and the pending reward of a won level.

#include <cstdint>

namespace Tamsel::UI::Scripts::CoinsBehaviour {

enum class MoneyType : int32_t { Real = 0, Virtual = 1 };

}  // namespace Tamsel::UI::Scripts::CoinsBehaviour
