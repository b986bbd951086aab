// The AVX2 UTF-8 kernel, built with AVX2 enabled; called only where the
// processor has it.
#include <immintrin.h>

#include "scan/avx2/colons.h"
#include "scan/avx2/url_end.h"
#include "scan/generic/body_scan.h"
#include "scan/kernels.h"
#include "scan/utf8/blocks.h"
#include "scan/utf8/text.h"

namespace marbrook::scan {
namespace {

// UTF-8: the stops among 64 bytes by comparisons, the kana by its three
// bytes, loaded one and two bytes further on.
inline std::uint64_t Utf8StopsAvx2(const Byte* p) {
  const auto bits = [](__m256i m) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(m)); };
  const auto eq = [](__m256i v, unsigned b) { return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(b))); };
  std::uint64_t stops = 0, cr = 0, lf = 0;
  for (unsigned half = 0; half < 64; half += 32) {
    const Byte* const q = p + half;
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 1));
    const __m256i v2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 2));
    static_assert(('<' | 2) == '>');
    const __m256i special =
        _mm256_or_si256(_mm256_or_si256(eq(v, '&'), eq(v, ':')), eq(_mm256_or_si256(v, _mm256_set1_epi8(2)), '>'));
    // The third byte, signed: A1-BF lie above A0 and below C0, 80-9F below A0.
    const __m256i above_a0 = _mm256_cmpgt_epi8(v2, _mm256_set1_epi8(static_cast<char>(0xA0)));
    const __m256i below_a0 = _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(0xA0)), v2);
    const __m256i below_c0 = _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(0xC0)), v2);
    const __m256i kana = _mm256_and_si256(
        eq(v, utf8::kKanaFirst),
        _mm256_or_si256(_mm256_and_si256(eq(v1, 0xBD), _mm256_and_si256(above_a0, below_c0)),
                        _mm256_and_si256(eq(v1, 0xBE), below_a0)));
    stops |= std::uint64_t{bits(_mm256_or_si256(special, kana))} << half;
    cr |= std::uint64_t{bits(eq(v, '\r'))} << half;
    lf |= std::uint64_t{bits(eq(v, '\n'))} << half;
  }
  return Utf8BlockStops(stops, cr, lf);
}

}  // namespace

void ConvertUtf8Avx2(OutputFile& out, InputFile& in) {
  ConvertWith<Utf8Text<Utf8StopsAvx2, UrlEndAvx2, ColonsAvx2>>(out, in);
}

}  // namespace marbrook::scan
