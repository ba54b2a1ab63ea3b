/*
 * Gives each Object a slot on construction and takes it back on destruction; freed slots are
 * reused last-in first-out, and the table grows only when none is free.
 */
#include "engine/core/object.h"

#include <vector>

namespace engine {

constinit std::vector<detail::ObjectSlot> detail::g_objectSlots;

namespace {
using Slot = detail::ObjectSlot;

std::vector<Slot>& Slots() { return detail::g_objectSlots; }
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
  // With generation 1 moved on to 2, old handles miss even after a new object takes this slot.
  ++slot.generation;
  FreeSlots().push_back(_slot);
}

}  // namespace engine
