#include "engine/core/object.h"

#include <vector>

namespace engine {

namespace {
struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
};

// Main thread only, like every scene object.
std::vector<Slot>& Slots() {
  static std::vector<Slot> slots;
  return slots;
}
std::vector<uint32_t>& FreeSlots() {
  static std::vector<uint32_t> free;
  return free;
}
}  // namespace

Object::Object() {
  auto& slots = Slots();
  auto& free = FreeSlots();
  if (!free.empty()) {
    _slot = free.back();
    free.pop_back();
  } else {
    _slot = static_cast<uint32_t>(slots.size());
    slots.push_back({});
  }
  slots[_slot].object = this;
  _generation = slots[_slot].generation;
}

Object::~Object() {
  if (!_destroyed) MarkDestroyed();
}

void Object::MarkDestroyed() {
  if (_destroyed) return;
  _destroyed = true;
  Slot& slot = Slots()[_slot];
  slot.object = nullptr;
  ++slot.generation;
  FreeSlots().push_back(_slot);
}

namespace detail {
Object* LookupSlot(uint32_t slot, uint32_t generation) {
  const auto& slots = Slots();
  if (slot >= slots.size()) return nullptr;
  const Slot& s = slots[slot];
  return s.generation == generation ? s.object : nullptr;
}
}  // namespace detail

}  // namespace engine
