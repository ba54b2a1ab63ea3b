#pragma once
// The banner: created at the bottom centre when initialised, shown while the check allows
// it, hidden on request. It has no notices and no states.

#include "framework/ads/ad.h"

namespace Tamsel::Scripts::Ads {

class BannerAd final : public Ad {
 public:
  using Ad::Ad;

  /// Creates the banner for AdsId (a banner without an id is never created).
  void Initialize() override;
  /// The check alone.
  bool IsAvailable() override;
  /// Shows the banner if the check allows it.
  void Show();
  /// Hides the banner, whatever the check says.
  void Hide();
};

}  // namespace Tamsel::Scripts::Ads
