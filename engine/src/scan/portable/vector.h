#pragma once

// The portable family's vector: eight bytes in a 64-bit word, with no vector
// instructions. A test leaves bit 7 of each byte where it holds (the other
// bits are not defined), which Bits() gathers. Its operations are those of
// avx2/vector.h, so that the scan's generic code serves both.

#include <array>
#include <cstddef>
#include <cstdint>

#include "scan/generic/byte_set.h"
#include "scan/generic/swar.h"
#include "scan/scan.h"

namespace marbrook::scan {
namespace {

// A test of AnyOf: a byte, with a bit or-ed in where it stands for two.
struct Test {
  std::uint8_t byte = 0, bit = 0;
};
inline constexpr std::uint8_t kNone = 0xFF;

template <ByteSet kSet, std::size_t N>
constexpr std::array<Test, N> PairedTests() {
  const auto members = kSet.Members<N>();
  std::array<Test, N> tests{};
  std::array<bool, N> taken{};
  for (auto& t : tests) t.bit = kNone;
  std::size_t n = 0;
  for (std::size_t i = 0; i < N; ++i) {
    if (taken[i]) continue;
    tests[n] = {members[i], 0};
    for (std::size_t k = i + 1; k < N; ++k) {
      const unsigned differ = members[i] ^ members[k];
      if (!taken[k] && (differ & (differ - 1)) == 0) {
        tests[n].bit = static_cast<std::uint8_t>(differ);
        taken[k] = true;
        break;
      }
    }
    ++n;
  }
  return tests;
}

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
  // Two members that differ in one bit are one test, with that bit set
  // ("<" and ">").
  template <ByteSet kSet>
  Vector AnyOf() const {
    static constexpr auto kTests = PairedTests<kSet, kSet.Count()>();
    std::uint64_t any = 0;
    for (const Test& t : kTests) {
      if (t.bit != kNone) any |= swar::Equal(v | t.bit * swar::kOnes, t.byte | t.bit);
    }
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
