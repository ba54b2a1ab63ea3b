#pragma once
// The ad settings of this install: the ad SDK key, the ad unit ids and which formats run, read
// from content/data/ads.json, and how the stand-in ad SDK behaves. The key and the ids may be
// given by environment variables instead, which win over the file:
//   BRIDGEFALL_ADS_SDK_KEY
//   BRIDGEFALL_ADS_{INTERSTITIAL,REWARDED,BANNER}_ID_{ANDROID,IOS}
// Neither the key nor the ids are ever written to the log or into an error message.
//
// Two more variables script the stand-in network for tests and demos, over the file:
//   BRIDGEFALL_ADS_CONSENT_STATE  unknown | applies | doesNotApply (what the SDK reports)
//   BRIDGEFALL_ADS_OUTCOME        how a shown ad goes when nobody taps it:
//                                 watched (to the end) | closedEarly | click | failDisplay |
//                                 noFill (no load ever fills)

#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/result.h"
#include "kits/ads/ad_sdk.h"

namespace content {

struct AdFormatSettings {
  bool enabled = false;
  std::string androidId;
  std::string iOSId;
};

struct AdSettings {
  std::string sdkKey;
  bool checkConsentFlow = false;
  bool delayInitialization = false;
  bool android = true;
  bool iOS = true;
  AdFormatSettings interstitial, rewarded, banner;
  kits::ads::SdkBehaviour standIn;
};

/// Reads `file`, then applies the environment (`getenv` by default). A file that cannot be
/// read or holds a bad field is an error naming the file, the line and what is wrong.
engine::Result<AdSettings> LoadAdSettings(const std::filesystem::path& file,
                                          const std::function<const char*(const char*)>& getenv = {});

}  // namespace content
