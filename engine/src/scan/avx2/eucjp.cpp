// The AVX2 EUC-JP kernel, built with AVX2 enabled; called only where the
// processor has it.
#include <immintrin.h>

#include "scan/avx2/colons.h"
#include "scan/avx2/url_end.h"
#include "scan/eucjp/text.h"
#include "scan/generic/body_scan.h"
#include "scan/kernels.h"

namespace marbrook::scan {
namespace {

// The stops among 64 bytes by comparisons, the kana by its two bytes, the
// second loaded one byte further on.
inline std::uint64_t EucJpStopsAvx2(const Byte* p) {
  const auto bits = [](__m256i m) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(m)); };
  const auto eq = [](__m256i v, unsigned b) { return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(b))); };
  std::uint64_t stops = 0, cr = 0, lf = 0;
  for (unsigned half = 0; half < 64; half += 32) {
    const Byte* const q = p + half;
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 1));
    static_assert(('<' | 2) == '>');
    const __m256i special =
        _mm256_or_si256(_mm256_or_si256(eq(v, '&'), eq(v, ':')), eq(_mm256_or_si256(v, _mm256_set1_epi8(2)), '>'));
    // The code, signed: A1-DF lie above A0 and below E0.
    const __m256i code =
        _mm256_and_si256(_mm256_cmpgt_epi8(v1, _mm256_set1_epi8(static_cast<char>(0xA0))),
                         _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(0xE0)), v1));
    const __m256i kana = _mm256_and_si256(eq(v, eucjp::kKanaFirst), code);
    stops |= std::uint64_t{bits(_mm256_or_si256(special, kana))} << half;
    cr |= std::uint64_t{bits(eq(v, '\r'))} << half;
    lf |= std::uint64_t{bits(eq(v, '\n'))} << half;
  }
  return EucJpBlockStops(stops, cr, lf);
}

}  // namespace

void ConvertEucJpAvx2(OutputFile& out, InputFile& in) {
  ConvertWith<EucJpText<EucJpStopsAvx2, UrlEndAvx2, ColonsAvx2>>(out, in);
}

}  // namespace marbrook::scan
