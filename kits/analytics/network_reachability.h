#pragma once
// Whether the device can reach a network: the stand-in for the phone's reachability notice.
// The machine counts as connected when any network interface besides loopback is up.

#include <optional>

#include "engine/core/runtime.h"

struct ifaddrs;

namespace kits::analytics {

class NetworkReachability final : public engine::Service {
 public:
  explicit NetworkReachability(engine::Runtime&) {}

  /// The reachability of the current runtime's device.
  static NetworkReachability& Instance();

  /// The simulated answer if one is set, else what the machine's interfaces say now.
  bool IsReachable() const;

  /// Pretends the device is on or off line (tests, the developer overlay); nullopt asks the machine.
  void Simulate(std::optional<bool> reachable) { _simulated = reachable; }

  /// True when any entry of the interface list is up and not a loopback interface.
  static bool AnyInterfaceUpBesidesLoopback(const ifaddrs* list);

 private:
  std::optional<bool> _simulated;
};

}  // namespace kits::analytics
