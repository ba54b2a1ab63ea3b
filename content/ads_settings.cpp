#include "content/ads_settings.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/data.h"

namespace content {

namespace {

using nlohmann::json;

kits::ads::ConsentDialogState ParseConsent(const json& value) {
  const std::string name = value.get<std::string>();
  if (name == "unknown") return kits::ads::ConsentDialogState::Unknown;
  if (name == "applies") return kits::ads::ConsentDialogState::Applies;
  if (name == "doesNotApply") return kits::ads::ConsentDialogState::DoesNotApply;
  throw engine::DataFieldError(
      "consentDialogState", "\"consentDialogState\" must be \"unknown\", \"applies\" or \"doesNotApply\"");
}

double NonNegative(const json& object, const std::string& key) {
  const double value = engine::Data::Field(object, key).get<double>();
  if (!(value >= 0.0)) throw engine::DataFieldError(key, "\"" + key + "\" must be 0 or more");
  return value;
}

AdFormatSettings ParseFormat(const json& object, const std::string& key) {
  const json& format = engine::Data::Field(object, key);
  AdFormatSettings out;
  out.enabled = engine::Data::Field(format, "enabled").get<bool>();
  out.androidId = engine::Data::Field(format, "androidId").get<std::string>();
  out.iOSId = engine::Data::Field(format, "iOSId").get<std::string>();
  return out;
}

AdSettings Parse(const json& root) {
  AdSettings s;
  s.sdkKey = engine::Data::Field(root, "sdkKey").get<std::string>();
  s.checkConsentFlow = engine::Data::Field(root, "checkConsentFlow").get<bool>();
  s.delayInitialization = engine::Data::Field(root, "delayInitialization").get<bool>();
  const json& platforms = engine::Data::Field(root, "platforms");
  s.android = engine::Data::Field(platforms, "android").get<bool>();
  s.iOS = engine::Data::Field(platforms, "iOS").get<bool>();
  s.interstitial = ParseFormat(root, "interstitial");
  s.rewarded = ParseFormat(root, "rewarded");
  s.banner = ParseFormat(root, "banner");

  const json& standIn = engine::Data::Field(root, "standIn");
  kits::ads::SdkBehaviour& b = s.standIn;
  b.consentDialogState = ParseConsent(engine::Data::Field(standIn, "consentDialogState"));
  b.initializeSeconds = NonNegative(standIn, "initializeSeconds");
  b.fillRate = NonNegative(standIn, "fillRate");
  if (b.fillRate > 1.0) throw engine::DataFieldError("fillRate", "\"fillRate\" must lie between 0 and 1");
  b.loadSeconds = NonNegative(standIn, "loadSeconds");
  b.watchSeconds = NonNegative(standIn, "watchSeconds");
  b.watchToEnd = engine::Data::Field(standIn, "watchToEnd").get<bool>();
  b.clickAd = engine::Data::Field(standIn, "clickAd").get<bool>();
  b.failDisplay = engine::Data::Field(standIn, "failDisplay").get<bool>();
  return s;
}

/// The scripted outcome of BRIDGEFALL_ADS_OUTCOME; false for a name it does not know.
bool ApplyOutcome(const std::string& name, kits::ads::SdkBehaviour& b) {
  if (name == "watched") {
    b.watchToEnd = true;
  } else if (name == "closedEarly") {
    b.watchToEnd = false;
  } else if (name == "click") {
    b.clickAd = true;
  } else if (name == "failDisplay") {
    b.failDisplay = true;
  } else if (name == "noFill") {
    b.fillRate = 0.0;
  } else {
    return false;
  }
  return true;
}

void Override(std::string& value, const char* name, const std::function<const char*(const char*)>& getenv) {
  const char* found = getenv ? getenv(name) : std::getenv(name);
  if (found != nullptr && *found != '\0') value = found;
}

}  // namespace

engine::Result<AdSettings> LoadAdSettings(const std::filesystem::path& file,
                                          const std::function<const char*(const char*)>& getenv) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return engine::Error{engine::Data::Describe(file, 0, "cannot be opened")};
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();

  json root;
  try {
    root = json::parse(text);
  } catch (const json::parse_error& e) {
    // The parser's own message quotes the text it read, which may be the key: only the line.
    const size_t byte = std::min(text.size(), e.byte > 0 ? static_cast<size_t>(e.byte - 1) : size_t{0});
    const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(byte), '\n'));
    return engine::Error{engine::Data::Describe(file, line, "not valid JSON (parse error)")};
  }
  AdSettings settings;
  try {
    settings = Parse(root);
  } catch (const engine::DataFieldError& e) {
    return engine::Error{engine::Data::Describe(file, engine::Data::LineOfKey(text, e.key), e.what())};
  } catch (const json::exception& e) {
    // Type errors name the expected type only, never the value.
    return engine::Error{engine::Data::Describe(file, 1, e.what())};
  }

  Override(settings.sdkKey, "BRIDGEFALL_ADS_SDK_KEY", getenv);
  Override(settings.interstitial.androidId, "BRIDGEFALL_ADS_INTERSTITIAL_ID_ANDROID", getenv);
  Override(settings.interstitial.iOSId, "BRIDGEFALL_ADS_INTERSTITIAL_ID_IOS", getenv);
  Override(settings.rewarded.androidId, "BRIDGEFALL_ADS_REWARDED_ID_ANDROID", getenv);
  Override(settings.rewarded.iOSId, "BRIDGEFALL_ADS_REWARDED_ID_IOS", getenv);
  Override(settings.banner.androidId, "BRIDGEFALL_ADS_BANNER_ID_ANDROID", getenv);
  Override(settings.banner.iOSId, "BRIDGEFALL_ADS_BANNER_ID_IOS", getenv);

  std::string consent, outcome;
  Override(consent, "BRIDGEFALL_ADS_CONSENT_STATE", getenv);
  Override(outcome, "BRIDGEFALL_ADS_OUTCOME", getenv);
  if (!consent.empty()) {
    try {
      settings.standIn.consentDialogState = ParseConsent(json(consent));
    } catch (const engine::DataFieldError&) {
      return engine::Error{"BRIDGEFALL_ADS_CONSENT_STATE must be unknown, applies or doesNotApply"};
    }
  }
  if (!outcome.empty() && !ApplyOutcome(outcome, settings.standIn))
    return engine::Error{"BRIDGEFALL_ADS_OUTCOME must be watched, closedEarly, click, failDisplay or noFill"};
  return settings;
}

}  // namespace content
