#pragma once

// The ":" among 64 bytes, for the AVX2 kernels of every encoding, which are
// built with AVX2 enabled.

#include <immintrin.h>

#include <cstdint>

#include "scan/scan.h"

namespace marbrook::scan {
namespace {

inline std::uint64_t ColonsAvx2(const Byte* p) {
  const auto colons = [](const Byte* q) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(':'))));
  };
  return colons(p) | std::uint64_t{colons(p + 32)} << 32;
}

}  // namespace
}  // namespace marbrook::scan
