#pragma once
// Contact calls. A component that also derives from ContactReceiver is called for contacts of
// the colliders on its own object and of every collider that belongs to a body on its object.
// Calls come at the end of a physics step, after the bodies have written their poses back, and
// only to components that are enabled on active objects.
//
// Trigger pairs need a body (kinematic counts) on at least one side; collision pairs need a
// dynamic body on at least one side. Each crossing gives one enter and one exit. A side that is
// disabled, removed from its body or destroyed while inside ends the pair at once: the other
// side gets its exit then (the departing side gets nothing), within that call.

namespace engine {

class Collider;
struct Collision;

class ContactReceiver {
 public:
  virtual ~ContactReceiver() = default;
  /// `other` started overlapping a trigger (this side's or its own).
  virtual void OnTriggerEnter(Collider& other) { (void)other; }
  virtual void OnTriggerExit(Collider& other) { (void)other; }
  /// A solid contact began.
  virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
};

}  // namespace engine
