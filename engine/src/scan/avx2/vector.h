#pragma once

// The AVX2 family's vector: 32 bytes in one register. The scan's generic
// code (scan/generic/) is written once in terms of this type's operations,
// and each family supplies its own (portable/vector.h beside it). Built
// with AVX2 enabled, in each kernel's unit.

#include <immintrin.h>

#include <cstdint>

#include "scan/scan.h"

namespace marbrook::scan {
namespace {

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
