// Built with AVX2 enabled; called only where the processor has it.
#include <immintrin.h>

#include "body_scan.h"

namespace marbrook::scan {
namespace {

// Classifies 32 bytes at a time by their two nibbles: a byte is in a class
// when the bits that its low nibble allows meet those of its high nibble.
//   bit 0: 0x81-0x8F  bit 1: 0x90-0x9F, 0xE0-0xEF  bit 2: 0xF0-0xFC   (lead)
//   bit 3: 0xA1-0xAF  bit 4: 0xB0-0xDF                                (kana)
//   bit 5: CR  bit 6: "&"  bit 7: ":", "<", ">"                       (special)
inline Block ClassifyAvx2(const Byte* p) {
  const __m256i low_table = _mm256_setr_epi8(
      0x16, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x5F, 0x1F, 0x1F, 0x1F, -0x61, 0x1F, -0x61, 0x3B, -0x65, 0x1B,
      0x16, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x5F, 0x1F, 0x1F, 0x1F, -0x61, 0x1F, -0x61, 0x3B, -0x65, 0x1B);
  const __m256i high_table = _mm256_setr_epi8(
      0x20, 0, 0x40, -0x80, 0, 0, 0, 0, 0x01, 0x02, 0x08, 0x10, 0x10, 0x10, 0x02, 0x04,
      0x20, 0, 0x40, -0x80, 0, 0, 0, 0, 0x01, 0x02, 0x08, 0x10, 0x10, 0x10, 0x02, 0x04);
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i zero = _mm256_setzero_si256();
  const auto classes = [&](const Byte* q) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    const __m256i low = _mm256_shuffle_epi8(low_table, _mm256_and_si256(v, nibble));
    const __m256i high = _mm256_shuffle_epi8(high_table, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble));
    return _mm256_and_si256(low, high);
  };
  const auto in = [&](__m256i c, int bits) {
    const __m256i none = _mm256_cmpeq_epi8(_mm256_and_si256(c, _mm256_set1_epi8(static_cast<char>(bits))), zero);
    return static_cast<std::uint32_t>(~_mm256_movemask_epi8(none));
  };
  const __m256i c0 = classes(p);
  const __m256i c1 = classes(p + 32);
  const auto both = [&](int bits) { return in(c0, bits) | (static_cast<std::uint64_t>(in(c1, bits)) << 32); };
  const auto high = [&](const Byte* q) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q))));
  };
  return {both(0x07), both(0xF8), high(p) | (static_cast<std::uint64_t>(high(p + 32)) << 32)};
}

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

void ConvertAvx2(OutputFile& out, InputFile& in, bool one_line) {
  ConvertWith<ClassifyAvx2, UrlEndAvx2>(out, in, one_line);
}

}  // namespace marbrook::scan
