#pragma once
// The phone platforms the ads know about.

#include <cstdint>

namespace Tamsel::Scripts::Ads {

enum class PlatformType : int32_t { Android = 0, IOS = 1 };
enum class PlatformVersion : int32_t { Android = 0, IOSOld = 1, IOS145 = 2 };

}  // namespace Tamsel::Scripts::Ads
