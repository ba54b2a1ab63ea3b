/*
 * Maps truth values to integers in the current preference store.
 */
#include "framework/flow/utils.h"

#include "engine/core/prefs.h"

namespace Tamsel::Scripts {

void Utils::SetPreferenceBool(const std::string& name, bool value) { engine::Prefs::Current().SetInt(name, value ? 1 : 0); }

bool Utils::GetPreferenceBool(const std::string& name, bool defaultValue) {
  // A stored 2 or -1 reads as false.
  return engine::Prefs::Current().GetInt(name, defaultValue ? 1 : 0) == 1;
}

}  // namespace Tamsel::Scripts
