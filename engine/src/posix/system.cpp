// What the POSIX system tells of itself beyond files and texts.
#include <sched.h>
#include <unistd.h>

#include "platform.h"

namespace marbrook::platform {

std::size_t Processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // More processors than a set holds fail, and are then counted whole.
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<std::size_t>(CPU_COUNT(&set));
  }
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<std::size_t>(online) : 1;
}

}  // namespace marbrook::platform
