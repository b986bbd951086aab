// The dispatcher: the family of kernels in use, the fastest the processor
// has unless a test chose another.
#include "scan/scan.h"

#include "scan/avx2/kernels.h"
#include "scan/family.h"
#include "scan/portable/kernels.h"
#include "scan/wasm_simd128/kernels.h"

namespace marbrook::scan {
namespace {

// All three features must be reported: a processor with AVX2 but no BMI2 gets the portable family.
bool HasAvx2() {
#if MARBROOK_HAVE_AVX2
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
#else
  return false;
#endif
}

// Never fails: a path this build lacks falls through to the build's default family, so UsePath
// asks PathAvailable first.
const Family& FamilyOf(Path path) {
  (void)path;
#if MARBROOK_HAVE_AVX2
  if (path == Path::kAvx2) return avx2::kFamily;
#endif
#if MARBROOK_HAVE_WASM_SIMD128
  // The one family of such a build.
  return wasm_simd128::kFamily;
#else
  return portable::kFamily;
#endif
}

Path Fastest() {
  if (MARBROOK_HAVE_WASM_SIMD128) return Path::kWasmSimd128;
  return HasAvx2() ? Path::kAvx2 : Path::kPortable;
}

// Kernel and both prefix functions read this one pointer, so a switch moves them together.
const Family* g_family = &FamilyOf(Fastest());

}  // namespace

ConvertFn Kernel(Text text, Page page) {
  // The enumerators' values are the indices: kUtf8 text onto a kUtf8 page takes table 1, entry 1.
  // Reordering either enum means reordering the tables.
  return (*g_family->kernels[static_cast<std::size_t>(text)])[static_cast<std::size_t>(page)];
}

std::size_t AsciiPrefix(const Byte* p, std::size_t n) { return g_family->ascii_prefix(p, n); }

std::size_t PlainPrefix(const Byte* p, std::size_t n) { return g_family->plain_prefix(p, n); }

bool PathAvailable(Path path) {
  switch (path) {
    case Path::kPortable:
      return MARBROOK_HAVE_PORTABLE != 0;
    case Path::kAvx2:
      return HasAvx2();
    case Path::kWasmSimd128:
      return MARBROOK_HAVE_WASM_SIMD128 != 0;
  }
  return false;
}

// A refusal leaves the family as it was. A ConvertFn fetched before a switch still runs the
// earlier family's kernel.
bool UsePath(Path path) {
  if (!PathAvailable(path)) return false;
  g_family = &FamilyOf(path);
  return true;
}

}  // namespace marbrook::scan
