// The processors this process may run on: those of its affinity mask (what
// taskset or a container's cpuset leaves it), else all the machine's.
#pragma once

#include <sched.h>

#include <thread>

namespace headless {

inline int UsableProcessors() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    int count = CPU_COUNT(&allowed);
    if (count > 0) return count;
  }
  return static_cast<int>(std::thread::hardware_concurrency());
}

}  // namespace headless
