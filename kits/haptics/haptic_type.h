/*
 * Defines the pulse kinds and their printable names; the enumerator values, 0 to 4, also index the
 * per-type counts in Haptics.
 */
#pragma once
// The kinds of haptic pulse the game plays.

#include <string_view>

namespace kits::haptics {

enum class HapticType { Success, Failure, LightImpact, MediumImpact, RigidImpact };

inline constexpr std::string_view HapticTypeName(HapticType type) {
  switch (type) {
    case HapticType::Success: return "Success";
    case HapticType::Failure: return "Failure";
    case HapticType::LightImpact: return "LightImpact";
    case HapticType::MediumImpact: return "MediumImpact";
    case HapticType::RigidImpact: return "RigidImpact";
  }
  // Reached only by a value outside the enumerators.
  return "?";
}

}  // namespace kits::haptics
