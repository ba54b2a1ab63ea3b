#pragma once
// The two ad formats that report outcomes. Shared by the ads and by the analytics events about them.

#include <cstdint>

namespace AdsManage {

enum class AdType : int32_t { Interstitial = 0, Reward = 1 };

}  // namespace AdsManage
