// The AVX2 ISO-2022-JP kernel, built with AVX2 enabled; called only where
// the processor has it.
#include <immintrin.h>

#include <algorithm>

#include "scan/avx2/url_end.h"
#include "scan/iso2022jp/convert.h"
#include "scan/kernels.h"

namespace marbrook::scan {
namespace {

// The first stop from p on, 32 bytes at a time; the input's padding makes
// the bytes past end readable.
template <std::uint32_t (*Stops)(__m256i)>
const Byte* FindStop(const Byte* p, const Byte* end) {
  for (; p < end; p += 32) {
    const std::uint32_t stops = Stops(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    if (stops != 0) return std::min(p + __builtin_ctz(stops), end);
  }
  return end;
}

inline __m256i Eq(__m256i v, unsigned b) { return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(b))); }

inline std::uint32_t SingleByteStops(__m256i v) {
  static_assert(('<' | 2) == '>' && (iso2022jp::kShiftOut | 1) == iso2022jp::kShiftIn);
  const __m256i special = _mm256_or_si256(_mm256_or_si256(Eq(v, '&'), Eq(v, ':')),
                                          Eq(_mm256_or_si256(v, _mm256_set1_epi8(2)), '>'));
  const __m256i controls = _mm256_or_si256(_mm256_or_si256(Eq(v, '\r'), Eq(v, '\n')),
                                           _mm256_or_si256(Eq(v, iso2022jp::kEsc),
                                                           Eq(_mm256_or_si256(v, _mm256_set1_epi8(1)), iso2022jp::kShiftIn)));
  // A byte above 0x7F by its sign.
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(special, controls), v)));
}

inline std::uint32_t PairStops(__m256i v) {
  // Signed: 0x21-0x7E lie above 0x20 and below 0x7F, bytes above 0x7F below 0.
  const __m256i pair = _mm256_and_si256(_mm256_cmpgt_epi8(v, _mm256_set1_epi8(0x20)),
                                        _mm256_cmpgt_epi8(_mm256_set1_epi8(0x7F), v));
  return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(pair));
}

struct FindAvx2 {
  static constexpr bool kClassifies = true;
  static void Classify(const Byte* p, std::uint64_t& single, std::uint64_t& pairs) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    single = SingleByteStops(low) | std::uint64_t{SingleByteStops(high)} << 32;
    pairs = PairStops(low) | std::uint64_t{PairStops(high)} << 32;
  }
  static const Byte* SingleByteStop(const Byte* p, const Byte* end) { return FindStop<SingleByteStops>(p, end); }
  static const Byte* PairStop(const Byte* p, const Byte* end) { return FindStop<PairStops>(p, end); }
  static const Byte* UrlEnd(const Byte* p, const Byte* end) { return UrlEndAvx2(p, end); }
};

}  // namespace

void ConvertIso2022JpAvx2(OutputFile& out, InputFile& in) { ConvertIso2022JpWith<FindAvx2>(out, in); }

}  // namespace marbrook::scan
