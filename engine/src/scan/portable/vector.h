#pragma once

// The portable family's vector: eight bytes in a 64-bit word, with no vector
// instructions. A test leaves bit 7 of each byte where it holds (the other
// bits are not defined), which Bits() gathers. Its operations are those of
// avx2/vector.h, so that the scan's generic code serves both.

#include <cstdint>

#include "scan/generic/byte_set.h"
#include "scan/generic/swar.h"
#include "scan/scan.h"

namespace marbrook::scan {
namespace {

struct Vector {
  static constexpr unsigned kBytes = 8;
  std::uint64_t v;

  static Vector Load(const Byte* p) {
    std::uint64_t x;
    __builtin_memcpy(&x, p, 8);
    return {x};
  }

  Vector operator==(unsigned b) const { return {swar::Equal(v, b)}; }
  // lo <= byte <= hi: both at most 0x7F or both at least 0x80, since the
  // bounds are told by the low seven bits alone.
  Vector InRange(unsigned lo, unsigned hi) const {
    const std::uint64_t y = v | swar::kHigh;
    const std::uint64_t in = swar::AtLeast(y, lo & 0x7F) & ~swar::AtLeast(y, (hi & 0x7F) + 1);
    return {in & (lo >= 0x80 ? v : ~v)};
  }
  // The byte is below lo (lo <= 0x80), or 0x80 and above.
  Vector BelowOrHigh(unsigned lo) const { return {v | ~swar::AtLeast(v | swar::kHigh, lo)}; }
  template <ByteSet kSet>
  Vector AnyOf() const {
    static constexpr auto kMembers = kSet.Members<kSet.Count()>();
    std::uint64_t any = 0;
    for (const std::uint8_t b : kMembers) any |= swar::Equal(v, b);
    return {any};
  }
  Vector High() const { return {v}; }

  Vector operator|(Vector o) const { return {v | o.v}; }
  Vector operator&(Vector o) const { return {v & o.v}; }
  Vector Except(Vector o) const { return {v & ~o.v}; }
  Vector With(unsigned b) const { return {v | b * swar::kOnes}; }

  std::uint32_t Bits() const { return static_cast<std::uint32_t>(swar::Gather(v & swar::kHigh)); }
};

}  // namespace
}  // namespace marbrook::scan
