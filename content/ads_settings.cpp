/*
 * Turns the ad settings file, with environment variables laid over it, into an AdSettings or an
 * error. Parse walks the JSON and reports a bad field by exception; LoadAdSettings catches it and
 * returns an error that names the file, line and key. The overrides come after parsing, so the
 * file must be complete and valid even when the environment replaces its values.
 */
#include "content/ads_settings.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/core/data.h"

namespace content {

namespace {

using nlohmann::json;

namespace Data = engine::Data;

// The stand-in SDK's waits, in seconds: a day is more than any run waits.
constexpr double kLongestWait = 86400.0;

// Takes the enclosing object rather than the name, so that a missing field is handled here too.
// The names must match exactly, including case. LoadAdSettings also uses it for the environment's
// value.
kits::ads::ConsentDialogState ParseConsent(const json& standIn) {
  const std::string name = Data::Text(standIn, "consentDialogState", "standIn");
  if (name == "unknown") return kits::ads::ConsentDialogState::Unknown;
  if (name == "applies") return kits::ads::ConsentDialogState::Applies;
  if (name == "doesNotApply") return kits::ads::ConsentDialogState::DoesNotApply;
  throw engine::DataFieldError(
      "standIn.consentDialogState", "\"consentDialogState\" must be \"unknown\", \"applies\" or \"doesNotApply\"");
}

double Seconds(const json& standIn, const std::string& key) {
  return Data::Number(standIn, key, 0.0, kLongestWait, "standIn");
}

// `key` picks the section and also serves as the section name for its fields. The ids are read
// even when the format is not enabled, so a disabled section still needs them.
AdFormatSettings ParseFormat(const json& object, const std::string& key) {
  const json& format = Data::Field(object, key);
  AdFormatSettings out;
  out.enabled = Data::Flag(format, "enabled", key);
  out.androidId = Data::Text(format, "androidId", key);
  out.iOSId = Data::Text(format, "iOSId", key);
  return out;
}

// Stops at the first bad field, since each problem is thrown; the half-filled result is then
// discarded.
AdSettings Parse(const json& root) {
  AdSettings s;
  s.sdkKey = Data::Text(root, "sdkKey");
  s.checkConsentFlow = Data::Flag(root, "checkConsentFlow");
  s.delayInitialization = Data::Flag(root, "delayInitialization");
  const json& platforms = Data::Field(root, "platforms");
  s.android = Data::Flag(platforms, "android", "platforms");
  s.iOS = Data::Flag(platforms, "iOS", "platforms");
  s.interstitial = ParseFormat(root, "interstitial");
  s.rewarded = ParseFormat(root, "rewarded");
  s.banner = ParseFormat(root, "banner");

  const json& standIn = Data::Field(root, "standIn");
  // A reference into `s`: what is written through it is part of the returned settings.
  kits::ads::SdkBehaviour& b = s.standIn;
  b.consentDialogState = ParseConsent(standIn);
  b.initializeSeconds = Seconds(standIn, "initializeSeconds");
  b.fillRate = Data::Number(standIn, "fillRate", 0.0, 1.0, "standIn");
  b.loadSeconds = Seconds(standIn, "loadSeconds");
  b.watchSeconds = Seconds(standIn, "watchSeconds");
  b.watchToEnd = Data::Flag(standIn, "watchToEnd", "standIn");
  b.clickAd = Data::Flag(standIn, "clickAd", "standIn");
  b.failDisplay = Data::Flag(standIn, "failDisplay", "standIn");
  return s;
}

/// The scripted outcome of BRIDGEFALL_ADS_OUTCOME; false for a name it does not know.
bool ApplyOutcome(const std::string& name, kits::ads::SdkBehaviour& b) {
  // Each name changes one field and leaves the rest as the file set them: "click" sets clickAd,
  // while watchToEnd keeps the file's value.
  if (name == "watched") {
    b.watchToEnd = true;
  } else if (name == "closedEarly") {
    b.watchToEnd = false;
  } else if (name == "click") {
    b.clickAd = true;
  } else if (name == "failDisplay") {
    b.failDisplay = true;
  } else if (name == "noFill") {
    // The low end of the range Parse accepts for fillRate.
    b.fillRate = 0.0;
  } else {
    return false;
  }
  return true;
}

// An empty `getenv` function means the process environment; a caller can pass its own to supply
// other values. An unset or empty variable leaves `value` alone, so the environment can replace a
// setting but not blank it.
void Override(std::string& value, const char* name, const std::function<const char*(const char*)>& getenv) {
  const char* found = getenv ? getenv(name) : std::getenv(name);
  if (found != nullptr && *found != '\0') value = found;
}

}  // namespace

engine::Result<AdSettings> LoadAdSettings(const std::filesystem::path& file,
                                          const std::function<const char*(const char*)>& getenv) {
  auto text = Data::ReadFile(file, Data::kMaxRecordBytes, file.parent_path());
  if (!text) return engine::Error{text.ErrorMessage()};
  auto root = Data::ParseJson(file, text.Value());
  if (!root) return engine::Error{root.ErrorMessage()};
  AdSettings settings;
  try {
    settings = Parse(root.Value());
  } catch (const engine::DataFieldError& e) {
    // The line is found by searching the raw text for the key, which is why the text is kept after
    // parsing.
    return engine::Error{Data::Describe(file, Data::LineOfKey(text.Value(), e.key), e.key, e.what())};
  } catch (const std::exception&) {
    // Never the value: the key or an id may be in it.
    return engine::Error{Data::Describe(file, 1, "(settings)", "unreadable settings")};
  }

  // From here on the environment wins over the file.
  Override(settings.sdkKey, "BRIDGEFALL_ADS_SDK_KEY", getenv);
  Override(settings.interstitial.androidId, "BRIDGEFALL_ADS_INTERSTITIAL_ID_ANDROID", getenv);
  Override(settings.interstitial.iOSId, "BRIDGEFALL_ADS_INTERSTITIAL_ID_IOS", getenv);
  Override(settings.rewarded.androidId, "BRIDGEFALL_ADS_REWARDED_ID_ANDROID", getenv);
  Override(settings.rewarded.iOSId, "BRIDGEFALL_ADS_REWARDED_ID_IOS", getenv);
  Override(settings.banner.androidId, "BRIDGEFALL_ADS_BANNER_ID_ANDROID", getenv);
  Override(settings.banner.iOSId, "BRIDGEFALL_ADS_BANNER_ID_IOS", getenv);

  // Both start empty, so a string that is still empty below means the variable was not set and the
  // file's value stands.
  std::string consent, outcome;
  Override(consent, "BRIDGEFALL_ADS_CONSENT_STATE", getenv);
  Override(outcome, "BRIDGEFALL_ADS_OUTCOME", getenv);
  if (!consent.empty()) {
    try {
      // Wraps the value in an object with one key, the shape ParseConsent reads. Its error is
      // replaced, because it would point to a field of the file and not to the variable.
      settings.standIn.consentDialogState = ParseConsent(json{{"consentDialogState", consent}});
    } catch (const engine::DataFieldError&) {
      return engine::Error{"BRIDGEFALL_ADS_CONSENT_STATE must be unknown, applies or doesNotApply"};
    }
  }
  if (!outcome.empty() && !ApplyOutcome(outcome, settings.standIn))
    return engine::Error{"BRIDGEFALL_ADS_OUTCOME must be watched, closedEarly, click, failDisplay or noFill"};
  return settings;
}

}  // namespace content
