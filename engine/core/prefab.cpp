/*
 * Keeps the templates in one map, created on first use, where registering a name again replaces
 * its template.
 */
#include "engine/core/prefab.h"

namespace engine {

std::map<std::string, Prefab>& PrefabLibrary::Map() {
  static std::map<std::string, Prefab> map;
  return map;
}

void PrefabLibrary::Register(Prefab prefab) {
  std::string name = prefab.Name();
  Map()[name] = std::move(prefab);
}

const Prefab& PrefabLibrary::Get(const std::string& name) {
  // Shared and static, so the reference returned for an unknown name stays valid.
  static const Prefab empty;
  auto it = Map().find(name);
  return it == Map().end() ? empty : it->second;
}

bool PrefabLibrary::Has(const std::string& name) { return Map().count(name) != 0; }

void PrefabLibrary::Clear() { Map().clear(); }

}  // namespace engine
