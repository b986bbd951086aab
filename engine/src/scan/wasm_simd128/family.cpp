// The wasm_simd128 family: its searches for a file's first byte above 0x7F
// (or ESC), 256 bytes at a time, and what it gives the dispatcher. Built
// with -msimd128.
#include <wasm_simd128.h>

#include "scan/wasm_simd128/kernels.h"

namespace marbrook::scan::wasm_simd128 {

std::size_t AsciiPrefix(const Byte* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 256 <= n; i += 256) {
    v128_t any = wasm_v128_load(p + i);
    for (std::size_t k = 16; k < 256; k += 16) any = wasm_v128_or(any, wasm_v128_load(p + i + k));
    if (wasm_i8x16_bitmask(any) != 0) break;
  }
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

std::size_t PlainPrefix(const Byte* p, std::size_t n) {
  const v128_t escape = wasm_i8x16_splat(0x1B);
  std::size_t i = 0;
  for (; i + 256 <= n; i += 256) {
    v128_t any = wasm_i8x16_splat(0);
    for (std::size_t k = 0; k < 256; k += 16) {
      const v128_t v = wasm_v128_load(p + i + k);
      any = wasm_v128_or(any, wasm_v128_or(v, wasm_i8x16_eq(v, escape)));
    }
    if (wasm_i8x16_bitmask(any) != 0) break;
  }
  while (i < n && p[i] < 0x80 && p[i] != 0x1B) ++i;
  return i;
}

const Family kFamily = {{&kCp932, &kUtf8, &kEucJp, &kIso2022Jp}, AsciiPrefix, PlainPrefix};

}  // namespace marbrook::scan::wasm_simd128
