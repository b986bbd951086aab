#pragma once

// Eight bytes at a time in a 64-bit word, with no vector instructions: the
// portable kernels' arithmetic.

#include <cstdint>

namespace marbrook::scan::swar {
namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHigh = 0x8080808080808080ULL;

// Bit 7 of each byte: set where the byte's low seven bits are at least a
// (a at most 0x80, which none reach).
constexpr std::uint64_t AtLeast(std::uint64_t low_with_high_set, unsigned a) {
  return (low_with_high_set - a * kOnes) & kHigh;
}
// Bit 7 of each byte: set where the byte equals c.
constexpr std::uint64_t Equal(std::uint64_t x, unsigned c) {
  const std::uint64_t t = x ^ (c * kOnes);
  return ~(((t & ~kHigh) + ~kHigh) | t) & kHigh;
}
// The bits 7 of the eight bytes, as eight bits.
constexpr std::uint64_t Gather(std::uint64_t m) { return ((m >> 7) * 0x0102040810204080ULL) >> 56; }

// A range of bytes of 0x80 and above is told by the low seven bits alone,
// which AtLeast compares: its bounds are the low seven bits of its first
// byte and of the byte after its last (0x81 and 0xA0 give 0x01 and 0x20).
constexpr unsigned Low7(unsigned b) { return b & 0x7F; }

}  // namespace
}  // namespace marbrook::scan::swar
