// Loaded into the program (LD_PRELOAD) to hold every rename for
// MARBROOK_RENAME_DELAY_US microseconds before it is made, as a slow or busy
// file system might: a test can then end the program while a page that
// replaces an old one waits for its name.
#include <dlfcn.h>
#include <time.h>

#include <cstdlib>

extern "C" int renameat(int from_folder, const char* from, int to_folder, const char* to) {
  using Rename = int (*)(int, const char*, int, const char*);
  static const Rename real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "renameat"));
  if (const char* delay = std::getenv("MARBROOK_RENAME_DELAY_US")) {
    const long us = std::strtol(delay, nullptr, 10);
    timespec wait{us / 1000000, (us % 1000000) * 1000};
    while (::nanosleep(&wait, &wait) != 0) {
    }
  }
  return real(from_folder, from, to_folder, to);
}
