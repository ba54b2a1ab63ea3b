#pragma once
// The most memory this process has held so far (VmHWM), in kilobytes; 0 when it cannot be read.
// A child reports its own: the peak a parent gets from wait4 starts at the parent's size, since
// a spawned child counts the memory it shared with its parent before the exec.

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

inline long PeakKilobytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  long kilobytes = 0;
  char line[256];
  while (std::fgets(line, sizeof line, status) != nullptr)
    if (std::strncmp(line, "VmHWM:", 6) == 0) kilobytes = std::atol(line + 6);
  std::fclose(status);
  return kilobytes;
}

}  // namespace bench
