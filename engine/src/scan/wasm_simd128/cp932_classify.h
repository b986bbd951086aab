#pragma once

// The classifier of the wasm_simd128 CP932 kernels, 16 bytes at a time, by
// the same signed compares as the AVX2 one's (avx2/cp932_classify.h).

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

inline constexpr ByteSet kStopBytes = ByteSet::Of(IsStopByte);

inline Block ClassifyWasmSimd128(const Byte* p) {
  const auto in = [](v128_t v, SignedRange r) {
    return wasm_i8x16_gt(wasm_i8x16_splat(r.bound), wasm_i8x16_add(v, wasm_i8x16_splat(r.bias)));
  };
  Block b{0, 0, 0};
  for (unsigned k = 0; k < 64; k += 16) {
    const v128_t v = wasm_v128_load(p + k);
    const v128_t stop = Vector{v}.AnyOf<kStopBytes>().v;
    const v128_t lead = in(wasm_v128_xor(v, wasm_i8x16_splat(static_cast<std::int8_t>(kLeadFlip))), kFlippedLeads);
    b.lead |= std::uint64_t{static_cast<std::uint16_t>(wasm_i8x16_bitmask(lead))} << k;
    b.candidates |= std::uint64_t{static_cast<std::uint16_t>(wasm_i8x16_bitmask(wasm_v128_or(stop, in(v, kKanaBytes))))}
                    << k;
    b.high |= std::uint64_t{static_cast<std::uint16_t>(wasm_i8x16_bitmask(v))} << k;
  }
  return b;
}

}  // namespace
}  // namespace marbrook::scan
