#pragma once
// Object templates: named recipes that build a fresh hierarchy each time a copy is made.

#include <functional>
#include <map>
#include <string>

namespace engine {

class GameObject;

class Prefab {
 public:
  using Recipe = std::function<void(GameObject& root)>;
  Prefab() = default;
  Prefab(std::string name, Recipe recipe) : _name(std::move(name)), _recipe(std::move(recipe)) {}

  const std::string& Name() const { return _name; }
  explicit operator bool() const { return static_cast<bool>(_recipe); }
  /// Fills `root` (already named after the template) with its components and children.
  void Build(GameObject& root) const { _recipe(root); }

 private:
  std::string _name;
  Recipe _recipe;
};

/// Every template of the game by name, registered by the content layer at start-up.
class PrefabLibrary {
 public:
  static void Register(Prefab prefab);
  /// The template named `name`, or an empty one.
  static const Prefab& Get(const std::string& name);
  static bool Has(const std::string& name);
  static void Clear();

 private:
  static std::map<std::string, Prefab>& Map();
};

}  // namespace engine
