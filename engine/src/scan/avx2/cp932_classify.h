#pragma once

// The classifier of the AVX2 CP932 kernels, 32 bytes at a time, in each
// kernel's unit, built with AVX2 enabled.

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "scan/avx2/vector.h"
#include "scan/readers/cp932_parity.h"
#include "scan/cp932/rules.h"
#include "scan/generic/byte_set.h"
#include "scan/generic/rules.h"
#include "scan/cp932/signed_ranges.h"

namespace marbrook::scan {
namespace {

// The stops by one shuffle, a LF that ends a line alone among them. LF and
// ":" share their low nibble, so the shuffle is indexed by the average of
// each byte and the leads' bound, (b + 0xBD) / 2, whose low nibble tells all
// six apart, and whose bit 7, which the shuffle gives 0 for, is set from
// 0x43 on; the bound is in a register already. The entry found is compared
// with the byte itself: no other byte of its index is taken for it, and the
// entries where no stop has one are 0x80, which no byte of those indexes is.
// A LF just after a CR, which that CR's line end takes along, is compared
// as a CR instead, which its entry is not: the byte is raised to a CR's
// value where a CR comes before it, which changes no stop but a LF (each is
// a CR or above), and no byte below a CR shares a CR's index. The byte
// before a block is readable: the input's padding, or the text before it.
inline constexpr ByteSet kStopBytes = ByteSet::Of(IsCp932StopByte);
inline constexpr unsigned kStopIndexBias = static_cast<std::uint8_t>(kFlippedLeads.bound);
constexpr unsigned Average(unsigned b) { return (b + kStopIndexBias + 1) >> 1; }
constexpr std::array<std::uint8_t, 16> MakeStopTable() {
  std::array<std::uint8_t, 16> t{};
  for (auto& e : t) e = 0x80;
  for (unsigned b = 0; b < 0x80; ++b) {
    if (kStopBytes.Has(b)) t[Average(b) & 15] = static_cast<std::uint8_t>(b);
  }
  return t;
}
inline constexpr std::array<std::uint8_t, 16> kStopTable = MakeStopTable();
// What the shuffle and the compare give for every byte after every byte.
constexpr bool StopTableAgrees() {
  for (unsigned before = 0; before < 256; ++before) {
    for (unsigned b = 0; b < 256; ++b) {
      const unsigned found = Average(b) >= 0x80 ? 0 : kStopTable[Average(b) & 15];
      const unsigned compared = before == '\r' && b < '\r' ? '\r' : b;
      const bool stop = kStopBytes.Has(b) && !(before == '\r' && b == '\n');
      if ((found == compared) != stop) return false;
    }
  }
  return true;
}
static_assert(StopTableAgrees());

inline Block ClassifyAvx2(const Byte* p) {
  const auto in = [](__m256i v, SignedRange r) {
    return _mm256_cmpgt_epi8(_mm256_set1_epi8(r.bound), _mm256_add_epi8(v, _mm256_set1_epi8(r.bias)));
  };
  const __m256i flip = _mm256_set1_epi8(static_cast<char>(kLeadFlip));
  const __m256i cr = _mm256_set1_epi8('\r');
  const auto half = [&](const Byte* q) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    const __m256i after_cr = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q - 1)), cr);
    const __m256i compared = _mm256_max_epu8(v, _mm256_min_epu8(after_cr, cr));
    const __m256i index = _mm256_avg_epu8(v, _mm256_set1_epi8(static_cast<char>(kStopIndexBias)));
    const __m256i stop =
        _mm256_cmpeq_epi8(_mm256_shuffle_epi8(Broadcast(kStopTable, std::make_index_sequence<16>()), index), compared);
    const __m256i lead = in(_mm256_xor_si256(v, flip), kFlippedLeads);
    return Block{static_cast<std::uint32_t>(_mm256_movemask_epi8(lead)),
                 static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(stop, in(v, kKanaBytes)))),
                 static_cast<std::uint32_t>(_mm256_movemask_epi8(v))};
  };
  const Block a = half(p), b = half(p + 32);
  return {a.lead | b.lead << 32, a.candidates | b.candidates << 32, a.high | b.high << 32};
}

}  // namespace
}  // namespace marbrook::scan
