#pragma once
// The one shape every benchmark result is printed in, a JSON object on a line of its own:
//   {"name": "component_loop", "value": 3.1, "unit": "ns", "floor": 1.2, "ratio": 2.58}
// `floor` is the same work done the plainest way, measured in the same run; `ratio` is
// value / floor (null when the floor is 0). scripts/bench keeps these lines on standard output.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

inline void PrintLine(const std::string& name, double value, const std::string& unit, double floor) {
  char ratio[32] = "null";
  if (floor != 0.0 && std::isfinite(value / floor)) std::snprintf(ratio, sizeof ratio, "%.4g", value / floor);
  std::printf("{\"name\": \"%s\", \"value\": %.6g, \"unit\": \"%s\", \"floor\": %.6g, \"ratio\": %s}\n", name.c_str(),
              value, unit.c_str(), floor, ratio);
  std::fflush(stdout);
}

/// Seconds `work` takes, the median of `runs` runs.
template <class Work>
double MedianSeconds(int runs, Work&& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace bench
