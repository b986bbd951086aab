#pragma once

// The AVX2 family's vector: 32 bytes in one register. The scan's generic
// code (scan/generic/) is written once in terms of this type's operations,
// and each family supplies its own (portable/vector.h beside it). Built
// with AVX2 enabled, in each kernel's unit.

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "scan/generic/byte_set.h"
#include "scan/scan.h"

namespace marbrook::scan {
namespace {

// A table of 16 bytes in both lanes, as constants.
template <std::size_t... I>
inline __m256i Broadcast(const std::array<std::uint8_t, 16>& t, std::index_sequence<I...>) {
  return _mm256_setr_epi8(static_cast<char>(t[I])..., static_cast<char>(t[I])...);
}

struct Vector {
  static constexpr unsigned kBytes = 32;
  __m256i v;

  static Vector Load(const Byte* p) { return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))}; }
  static Vector Splat(unsigned b) { return {_mm256_set1_epi8(static_cast<char>(b))}; }

  // The tests below give a byte of all ones where they hold, zero where not.
  Vector operator==(unsigned b) const { return {_mm256_cmpeq_epi8(v, Splat(b).v)}; }
  // lo <= byte <= hi, unsigned.
  Vector InRange(unsigned lo, unsigned hi) const {
    const __m256i d = _mm256_sub_epi8(v, Splat(lo).v);
    return {_mm256_cmpeq_epi8(_mm256_min_epu8(d, Splat(hi - lo).v), d)};
  }
  // The byte is below lo (lo <= 0x80), or 0x80 and above.
  Vector BelowOrHigh(unsigned lo) const { return {_mm256_cmpgt_epi8(Splat(lo).v, v)}; }
  // The byte is one of the set's, by one shuffle: a byte above 0x7F
  // shuffles to 0, which it is not.
  template <ByteSet kSet>
  Vector AnyOf() const {
    static_assert(OneByNibble(kSet), "a set that a shuffle tells");
    static constexpr std::array<std::uint8_t, 16> kTable = NibbleTable(kSet);
    return {_mm256_cmpeq_epi8(_mm256_shuffle_epi8(Broadcast(kTable, std::make_index_sequence<16>()), v), v)};
  }
  // The byte is 0x80 or above: only its top bit is set, which Bits() reads.
  Vector High() const { return *this; }

  Vector operator|(Vector o) const { return {_mm256_or_si256(v, o.v)}; }
  Vector operator&(Vector o) const { return {_mm256_and_si256(v, o.v)}; }
  // This, but not `o`.
  Vector Except(Vector o) const { return {_mm256_andnot_si256(o.v, v)}; }
  // Each byte or-ed with b, not a test.
  Vector With(unsigned b) const { return {_mm256_or_si256(v, Splat(b).v)}; }

  // One bit a byte, from the top bit of each.
  std::uint32_t Bits() const { return static_cast<std::uint32_t>(_mm256_movemask_epi8(v)); }
};

}  // namespace
}  // namespace marbrook::scan
