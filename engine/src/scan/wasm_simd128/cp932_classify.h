#pragma once

// The classifier of the wasm_simd128 CP932 kernels, 16 bytes at a time: the
// leads and the kana by the same signed compares as the AVX2 one's
// (avx2/cp932_classify.h).

#include <wasm_simd128.h>

#include <cstdint>

#include "scan/readers/cp932_parity.h"
#include "scan/cp932/rules.h"
#include "scan/generic/byte_set.h"
#include "scan/generic/rules.h"
#include "scan/cp932/signed_ranges.h"
#include "scan/wasm_simd128/vector.h"

namespace marbrook::scan {
namespace {

// The stops of every encoding by one swizzle, and a LF that ends a line
// alone, where no CR comes just before it (that CR's line end takes it
// along). The byte before a block is readable: the input's padding, or the
// text before it.
inline constexpr ByteSet kCommonStops = ByteSet::Of(IsStopByte);
constexpr bool StopsAreCommonOnesAndLf() {
  for (unsigned b = 0; b < 256; ++b) {
    if (IsCp932StopByte(b) != (kCommonStops.Has(b) || b == '\n')) return false;
  }
  return true;
}
static_assert(StopsAreCommonOnesAndLf());

inline Block ClassifyWasmSimd128(const Byte* p) {
  const auto in = [](v128_t v, SignedRange r) {
    return wasm_i8x16_gt(wasm_i8x16_splat(r.bound), wasm_i8x16_add(v, wasm_i8x16_splat(r.bias)));
  };
  const v128_t flip = wasm_i8x16_splat(static_cast<std::int8_t>(kLeadFlip));
  const v128_t cr = wasm_i8x16_splat('\r');
  const v128_t lf = wasm_i8x16_splat('\n');
  Block b{0, 0, 0};
  for (unsigned k = 0; k < 64; k += 16) {
    const v128_t v = wasm_v128_load(p + k);
    const v128_t after_cr = wasm_i8x16_eq(wasm_v128_load(p + k - 1), cr);
    const v128_t lf_alone = wasm_v128_andnot(wasm_i8x16_eq(v, lf), after_cr);
    const v128_t stop = wasm_v128_or(Vector{v}.AnyOf<kCommonStops>().v, lf_alone);
    const v128_t lead = in(wasm_v128_xor(v, flip), kFlippedLeads);
    const auto bits = [](v128_t m) { return std::uint64_t{static_cast<std::uint16_t>(wasm_i8x16_bitmask(m))}; };
    b.lead |= bits(lead) << k;
    b.candidates |= bits(wasm_v128_or(stop, in(v, kKanaBytes))) << k;
    b.high |= bits(v) << k;
  }
  return b;
}

}  // namespace
}  // namespace marbrook::scan
