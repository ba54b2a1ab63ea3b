/*
 * Answers from the simulated value when one is set; otherwise it scans the machine's interface
 * list afresh on each call and caches nothing.
 */
#include "kits/analytics/network_reachability.h"

#include <ifaddrs.h>
#include <net/if.h>

namespace kits::analytics {

NetworkReachability& NetworkReachability::Instance() {
  return engine::Runtime::Current().GetService<NetworkReachability>();
}

bool NetworkReachability::IsReachable() const {
  if (_simulated) return *_simulated;
  ifaddrs* list = nullptr;
  // A failed query counts as offline.
  if (getifaddrs(&list) != 0) return false;
  const bool up = AnyInterfaceUpBesidesLoopback(list);
  // getifaddrs allocates the list, so it is freed only after the scan.
  freeifaddrs(list);
  return up;
}

bool NetworkReachability::AnyInterfaceUpBesidesLoopback(const ifaddrs* list) {
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next)
    if ((entry->ifa_flags & IFF_UP) != 0 && (entry->ifa_flags & IFF_LOOPBACK) == 0) return true;
  return false;
}

}  // namespace kits::analytics
