#pragma once

// The end of an address, 32 bytes at a time, for the AVX2 kernels of every
// encoding. Built with AVX2 enabled, in each kernel's unit.

#include <immintrin.h>

#include <cstdint>

#include "scan/generic/rules.h"
#include "scan/portable/url_end.h"
#include "scan/scan.h"

namespace marbrook::scan {
namespace {

// The bytes that UrlEndAvx2 lets through are the URL characters.
constexpr bool UrlTestAgrees() {
  for (unsigned b = 0; b < 256; ++b) {
    const bool through = static_cast<signed char>(b) > 0x20 && b != 0x7F && b != '"' && b != '<' && b != '>';
    if (through != IsUrlByte(b)) return false;
  }
  return true;
}
static_assert(UrlTestAgrees());

const Byte* UrlEndAvx2(const Byte* p, const Byte* end) {
  const __m256i space = _mm256_set1_epi8(0x20);
  const __m256i del = _mm256_set1_epi8(0x7F);
  const __m256i quote = _mm256_set1_epi8('"');
  const __m256i lt = _mm256_set1_epi8('<');
  const __m256i gt = _mm256_set1_epi8('>');
  while (end - p >= 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    // Signed: bytes of 0x80 and above are negative, so below the space too.
    const __m256i excluded = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(v, del), _mm256_cmpeq_epi8(v, quote)),
        _mm256_or_si256(_mm256_cmpeq_epi8(v, lt), _mm256_cmpeq_epi8(v, gt)));
    const __m256i url = _mm256_andnot_si256(excluded, _mm256_cmpgt_epi8(v, space));
    const auto not_url = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(url));
    if (not_url != 0) return p + __builtin_ctz(not_url);
    p += 32;
  }
  return UrlEndPortable(p, end);
}

}  // namespace
}  // namespace marbrook::scan
