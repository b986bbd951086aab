#pragma once

// The classifier of the AVX2 CP932 kernels, 32 bytes at a time by their
// nibbles, in each kernel's unit, built with AVX2 enabled.

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <utility>

#include "scan/avx2/vector.h"
#include "scan/cp932/blocks.h"

namespace marbrook::scan {
namespace {

// Classifies 32 bytes at a time by their two nibbles: a byte is in a class
// when the bits that its low nibble allows meet those of its high nibble.
// Each bit stands for the bytes of one class under a set of high nibbles
// that allow the same low nibbles; for the rules of today:
//   bit 0: 0x81-0x8F  bit 1: 0x90-0x9F, 0xE0-0xEF  bit 2: 0xF0-0xFC   (lead)
//   bit 3: 0xA1-0xAF  bit 4: 0xB0-0xDF                                (kana)
//   bit 5: CR  bit 6: "&"  bit 7: ":", "<", ">"                       (stop)
struct NibbleTables {
  std::array<std::uint8_t, 16> low{}, high{};
  std::uint8_t lead_bits = 0, stop_bits = 0;  // the bits of each class
  int bits_used = 0;
};

constexpr void AddClass(NibbleTables& t, bool (*in_class)(unsigned), std::uint8_t& class_bits) {
  std::array<unsigned, 16> bit_of_lows{};  // the bit given to a set of low nibbles, by the set's first high nibble
  for (unsigned h = 0; h < 16; ++h) {
    unsigned lows = 0;
    for (unsigned l = 0; l < 16; ++l) lows |= in_class(h << 4 | l) ? 1u << l : 0;
    if (lows == 0) continue;
    unsigned bit = 0;
    for (unsigned g = 0; g < h && bit == 0; ++g) {
      unsigned g_lows = 0;
      for (unsigned l = 0; l < 16; ++l) g_lows |= in_class(g << 4 | l) ? 1u << l : 0;
      if (g_lows == lows) bit = bit_of_lows[g];
    }
    if (bit == 0) {
      bit = 1u << t.bits_used++;
      for (unsigned l = 0; l < 16; ++l) t.low[l] |= static_cast<std::uint8_t>(lows >> l & 1 ? bit : 0);
    }
    bit_of_lows[h] = bit;
    t.high[h] |= static_cast<std::uint8_t>(bit);
    class_bits |= static_cast<std::uint8_t>(bit);
  }
}

constexpr NibbleTables MakeNibbleTables() {
  NibbleTables t;
  AddClass(t, cp932::IsLeadByte, t.lead_bits);
  AddClass(t, [](unsigned b) { return cp932::IsKanaByte(b) || IsStopByte(b); }, t.stop_bits);
  return t;
}
constexpr NibbleTables kNibbles = MakeNibbleTables();

// Eight bits were enough, and the tables give each byte its classes.
constexpr bool NibbleTablesAgree() {
  if (kNibbles.bits_used > 8) return false;
  for (unsigned b = 0; b < 256; ++b) {
    const unsigned bits = kNibbles.low[b & 15] & kNibbles.high[b >> 4];
    if (((bits & kNibbles.lead_bits) != 0) != cp932::IsLeadByte(b)) return false;
    if (((bits & kNibbles.stop_bits) != 0) != (cp932::IsKanaByte(b) || IsStopByte(b))) return false;
  }
  return true;
}
static_assert(NibbleTablesAgree());

// A table of 16 bytes in both lanes, as constants.
template <std::size_t... I>
inline __m256i Broadcast(const std::array<std::uint8_t, 16>& t, std::index_sequence<I...>) {
  return _mm256_setr_epi8(static_cast<char>(t[I])..., static_cast<char>(t[I])...);
}

inline Block ClassifyAvx2(const Byte* p) {
  const __m256i low_table = Broadcast(kNibbles.low, std::make_index_sequence<16>());
  const __m256i high_table = Broadcast(kNibbles.high, std::make_index_sequence<16>());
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
  const auto colons = [](const Byte* q) { return (Vector::Load(q) == ':').Bits(); };
  return {both(kNibbles.lead_bits), both(kNibbles.stop_bits), high(p) | (static_cast<std::uint64_t>(high(p + 32)) << 32),
          colons(p) | std::uint64_t{colons(p + 32)} << 32};
}

}  // namespace
}  // namespace marbrook::scan
