// Loaded into the program (LD_PRELOAD) to cut its input while it is read:
// at the first read of a ".txt" file from MARBROOK_CUT_AT bytes on, the file
// is cut to MARBROOK_CUT_TO bytes, as `truncate` would from another shell.
#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::atomic<bool> g_cut{false};

void CutAt(int fd, off_t offset) {
  const char* at = std::getenv("MARBROOK_CUT_AT");
  const char* to = std::getenv("MARBROOK_CUT_TO");
  if (at == nullptr || to == nullptr || offset < std::strtoll(at, nullptr, 10) || g_cut.load()) return;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  char target[4096];
  const ssize_t n = ::readlink(self.c_str(), target, sizeof target);
  if (n <= 0 || !std::string_view(target, static_cast<std::size_t>(n)).ends_with(".txt")) return;
  if (!g_cut.exchange(true)) ::truncate(self.c_str(), std::strtoll(to, nullptr, 10));
}

}  // namespace

extern "C" ssize_t pread64(int fd, void* buffer, size_t size, off_t offset) {
  using Read = ssize_t (*)(int, void*, size_t, off_t);
  static const Read real = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "pread64"));
  CutAt(fd, offset);
  return real(fd, buffer, size, offset);
}

extern "C" ssize_t pread(int fd, void* buffer, size_t size, off_t offset) { return pread64(fd, buffer, size, offset); }
