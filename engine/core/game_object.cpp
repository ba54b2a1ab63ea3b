#include "engine/core/game_object.h"

#include <cassert>

#include "engine/core/scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name) : _scene(&scene), _name(std::move(name)), _transform(*this) {
  // Most objects get a few components: room for them at once instead of growing one by one.
  _components.reserve(4);
}

GameObject::~GameObject() {
  // Components go first, while the object they point to still exists.
  _components.clear();
  _scene->KeepName(std::move(_name));
}

void GameObject::SetLayer(int layer) {
  assert(layer >= 0 && layer < 32 && "layers run from 0 to 31");
  if (layer != _layer) {
    ++s_layerEntries[layer];
    ++s_layerMoves;
  }
  _layer = layer;
}

void GameObject::SetActive(bool active) {
  if (_activeSelf == active) return;
  _activeSelf = active;
  if (Exists()) _scene->OnActiveSelfChanged(*this);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  component->_owner = this;
  Component& ref = *component;
  _components.push_back(std::move(component));
  ++_componentsVersion;
  _scene->OnComponentAdded(ref);
}

void GameObject::SendMessage(std::string_view name) {
  // A handler may add components; index, don't iterate.
  for (size_t i = 0; i < _components.size(); ++i) {
    Component* c = _components[i].get();
    if (c->Exists()) c->ReceiveMessage(name);
  }
}

}  // namespace engine
