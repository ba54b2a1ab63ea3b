/*
 * Creates, shows and hides one banner through the ad SDK, and makes no SDK call at all while the
 * format has no ad unit id.
 */
#include "framework/ads/banner_ad.h"

#include "kits/ads/ad_sdk.h"

namespace Tamsel::Scripts::Ads {

void BannerAd::Initialize() {
  if (_initialized) return;
  _initialized = true;
  if (AdsId) kits::ads::AdSdk::Instance().CreateBanner(*AdsId, kits::ads::BannerPosition::BottomCenter);
}

bool BannerAd::IsAvailable() { return CheckAllows(); }

void BannerAd::Show() {
  if (IsAvailable() && AdsId) kits::ads::AdSdk::Instance().ShowBanner(*AdsId);
}

void BannerAd::Hide() {
  if (AdsId) kits::ads::AdSdk::Instance().HideBanner(*AdsId);
}

}  // namespace Tamsel::Scripts::Ads
