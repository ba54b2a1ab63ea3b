#pragma once
// Show checks: an object of the scene can veto the shows of one format by implementing one of
// these and being linked to the ad manager as that format's custom check.

namespace Tamsel::Scripts::Ads {

class IAdInterstitiable {
 public:
  virtual ~IAdInterstitiable() = default;
  virtual bool CanShowInterstitial() = 0;
};

class IAdRewardable {
 public:
  virtual ~IAdRewardable() = default;
  virtual bool CanShowReward() = 0;
};

class IAdBannerable {
 public:
  virtual ~IAdBannerable() = default;
  virtual bool CanShowBanner() = 0;
};

}  // namespace Tamsel::Scripts::Ads
