#pragma once

// The classifier of the AVX2 CP932 kernels, 32 bytes at a time, in each
// kernel's unit, built with AVX2 enabled.

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "scan/avx2/vector.h"
#include "scan/readers/cp932_parity.h"
#include "scan/cp932/rules.h"
#include "scan/generic/byte_set.h"
#include "scan/generic/rules.h"
#include "scan/cp932/signed_ranges.h"

namespace marbrook::scan {
namespace {

inline constexpr ByteSet kStopBytes = ByteSet::Of(IsStopByte);


inline Block ClassifyAvx2(const Byte* p) {
  const auto in = [](__m256i v, SignedRange r) {
    return _mm256_cmpgt_epi8(_mm256_set1_epi8(r.bound), _mm256_add_epi8(v, _mm256_set1_epi8(r.bias)));
  };
  const auto half = [&](const Byte* q) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    const __m256i stop = Vector{v}.AnyOf<kStopBytes>().v;
    const __m256i lead = in(_mm256_xor_si256(v, _mm256_set1_epi8(static_cast<char>(kLeadFlip))), kFlippedLeads);
    return Block{static_cast<std::uint32_t>(_mm256_movemask_epi8(lead)),
                 static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(stop, in(v, kKanaBytes)))),
                 static_cast<std::uint32_t>(_mm256_movemask_epi8(v))};
  };
  const Block a = half(p), b = half(p + 32);
  return {a.lead | b.lead << 32, a.candidates | b.candidates << 32, a.high | b.high << 32};
}

}  // namespace
}  // namespace marbrook::scan
