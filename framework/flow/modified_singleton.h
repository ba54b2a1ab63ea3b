#pragma once
// The base of components that exist once per game and are reached from anywhere through
// T::Instance(): class Communicator : public ModifiedSingleton<Communicator>.
//
// Every access looks for the instance: the cached one while it lives; else the first active T in
// the scene; else a new scene object named "<full type name> (Singleton)" carrying a new T, marked
// to survive scene loads. Only an instance created here survives scene loads: one found in the
// scene goes with its scene, and the next access searches again. Duplicates are not checked: while
// the cached instance lives, any other T is never returned. Main thread only.

#include <string>
#include <typeinfo>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "framework/flow/type_name.h"

namespace Tamsel::Scripts {

template <class T>
class ModifiedSingleton : public engine::Component {
 public:
  static T& Instance() {
    // The cache is a handle, so an instance destroyed with its scene (or its runtime) reads absent.
    if (!_instance) _instance = engine::FindObjectOfType<T>();
    if (!_instance) {
      engine::Scene& scene = engine::CurrentScene();
      engine::GameObject& object = scene.CreateObject(DottedTypeName(typeid(T)) + " (Singleton)");
      T& created = object.AddComponent<T>();
      _instance = &created;
      scene.DontDestroyOnLoad(object);
    }
    return *_instance.Get();
  }
  /// The instance without creating one: the cached one while it lives, else the first T in the
  /// scene, active or not; null when there is none (at teardown it may already be gone). The
  /// cached one is found without a walk of the scene, which matters to the many objects that
  /// unsubscribe as they go.
  static T* Existing() {
    if (T* cached = _instance.Get()) return cached;
    return engine::FindObjectOfType<T>(true);
  }

 protected:
  ModifiedSingleton() = default;

 private:
  static inline engine::Handle<T> _instance;
};

}  // namespace Tamsel::Scripts
