// The dispatcher: the kernel family in use, the fastest the processor has
// unless a test chose another; each encoding names its kernels.
#include "scan/scan.h"

#include "encoding.h"
#include "scan/kernels.h"

namespace marbrook::scan {
namespace {

bool HasAvx2() {
#if MARBROOK_HAVE_AVX2
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
#else
  return false;
#endif
}

Path Fastest() {
#if MARBROOK_HAVE_WASM_SIMD128
  return Path::kWasmSimd128;
#else
  return HasAvx2() ? Path::kAvx2 : Path::kPortable;
#endif
}

Path g_path = Fastest();

}  // namespace

ConvertFn Converter(Encoding encoding, bool utf8_page) {
  const EncodingDescription& description = Describe(encoding);
  return (utf8_page ? description.utf8_kernels : description.kernels)[static_cast<std::size_t>(g_path)];
}

std::size_t AsciiPrefix(const Byte* p, std::size_t n) {
#if MARBROOK_HAVE_AVX2
  if (g_path == Path::kAvx2) return AsciiPrefixAvx2(p, n);
#endif
#if MARBROOK_HAVE_WASM_SIMD128
  if (g_path == Path::kWasmSimd128) return AsciiPrefixWasmSimd128(p, n);
#endif
  return AsciiPrefixPortable(p, n);
}

std::size_t PlainPrefix(const Byte* p, std::size_t n) {
#if MARBROOK_HAVE_AVX2
  if (g_path == Path::kAvx2) return PlainPrefixAvx2(p, n);
#endif
#if MARBROOK_HAVE_WASM_SIMD128
  if (g_path == Path::kWasmSimd128) return PlainPrefixWasmSimd128(p, n);
#endif
  return PlainPrefixPortable(p, n);
}

bool PathAvailable(Path path) {
  switch (path) {
    case Path::kPortable:
      return MARBROOK_HAVE_PORTABLE_KERNELS != 0;
    case Path::kAvx2:
      return HasAvx2();
    case Path::kWasmSimd128:
      return MARBROOK_HAVE_WASM_SIMD128 != 0;
  }
  return false;
}

bool UsePath(Path path) {
  if (!PathAvailable(path)) return false;
  g_path = path;
  return true;
}

}  // namespace marbrook::scan
