#pragma once
// The state of an ad format, and the outcome of one show.

#include <cstdint>
#include <ostream>

namespace Tamsel::Scripts::Ads {

enum class AdResult : int32_t {
  Idle = 0,                  ///< No show in progress.
  Launch = 1,                ///< A show was asked of the SDK; no notice yet.
  Displayed = 2,             ///< The ad is on screen.
  FailedToDisplay = 3,       ///< The SDK could not display it. Final.
  Clicked = 4,               ///< Clicked, and the reward (or revenue) came. Final when hidden.
  ClickedAndCancel = 5,      ///< Clicked, then hidden without a reward. Final.
  Watched = 6,               ///< The reward (or revenue) came without a click. Final when hidden.
  Canceled = 7,              ///< Hidden without click and without reward. Final.
  ClickedWithoutReward = 8,  ///< Clicked, no reward yet; hiding turns it into ClickedAndCancel.
};

/// The enumerator's name, for messages.
const char* ToString(AdResult result);
inline std::ostream& operator<<(std::ostream& out, AdResult result) { return out << ToString(result); }

}  // namespace Tamsel::Scripts::Ads
