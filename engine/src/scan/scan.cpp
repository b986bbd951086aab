// The dispatcher: the family of kernels in use, the fastest the processor
// has unless a test chose another.
#include "scan/scan.h"

#include "scan/avx2/kernels.h"
#include "scan/family.h"
#include "scan/portable/kernels.h"

namespace marbrook::scan {
namespace {

bool HasAvx2() {
#if MARBROOK_HAVE_AVX2
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
#else
  return false;
#endif
}

const Family& FamilyOf(Path path) {
#if MARBROOK_HAVE_AVX2
  if (path == Path::kAvx2) return avx2::kFamily;
#endif
  (void)path;
  return portable::kFamily;
}

Path Fastest() { return HasAvx2() ? Path::kAvx2 : Path::kPortable; }

const Family* g_family = &FamilyOf(Fastest());

}  // namespace

ConvertFn Kernel(Text text, Page page) {
  return (*g_family->kernels[static_cast<std::size_t>(text)])[static_cast<std::size_t>(page)];
}

std::size_t AsciiPrefix(const Byte* p, std::size_t n) { return g_family->ascii_prefix(p, n); }

std::size_t PlainPrefix(const Byte* p, std::size_t n) { return g_family->plain_prefix(p, n); }

bool PathAvailable(Path path) { return path == Path::kPortable || HasAvx2(); }

bool UsePath(Path path) {
  if (!PathAvailable(path)) return false;
  g_family = &FamilyOf(path);
  return true;
}

}  // namespace marbrook::scan
