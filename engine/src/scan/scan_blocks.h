#pragma once

// The block scan shared by the portable and the vector paths. Everything here
// has internal linkage, so that each path's translation unit, built with its
// own instruction set, keeps its own copy.

#include <array>
#include <cstdint>

#include "scan.h"

namespace marbrook::scan {
namespace {

// Bit 0: lead byte; bit 1: stop candidate (special or kana range); bit 2:
// 0x80 and above, which tells a kana candidate from a special one.
constexpr std::array<std::uint8_t, 256> MakeClasses() {
  std::array<std::uint8_t, 256> t{};
  for (unsigned b = 0; b < 256; ++b) {
    t[b] = static_cast<std::uint8_t>((IsLeadByte(b) ? 1 : 0) | (IsKanaByte(b) || IsSpecialByte(b) ? 2 : 0) |
                                     (b >= 0x80 ? 4 : 0));
  }
  return t;
}
constexpr std::array<std::uint8_t, 256> kClass = MakeClasses();

struct Block {
  std::uint64_t lead, candidates, high;  // one bit a byte
};

// The positions that follow an odd run of lead bytes. A run's carry, added at
// its start, lands just past its end; runs that start at even and at odd
// positions are added apart, so that the end's position tells the length's
// parity. `odd` carries the run that crosses into the next block.
inline std::uint64_t OddRunEnds(std::uint64_t lead, bool& odd) {
  constexpr std::uint64_t kEven = 0x5555555555555555ULL;
  const std::uint64_t starts = lead & ~(lead << 1);
  std::uint64_t even_starts = starts & kEven;
  std::uint64_t odd_starts = starts & ~kEven;
  // An odd run from the last block either goes on here, and counts as
  // starting at an odd position, or ended just before this block.
  const std::uint64_t carried = odd ? 1 : 0;
  const std::uint64_t goes_on = carried & lead;
  even_starts &= ~goes_on;
  odd_starts |= goes_on;
  const std::uint64_t ends = (carried & ~lead) | ((lead + even_starts) & ~lead & ~kEven) | ((lead + odd_starts) & ~lead & kEven);
  // A block of lead bytes only leaves the parity as it was.
  if (lead != ~0ULL) odd = (__builtin_clzll(~lead) & 1) != 0;
  return ends;
}

// Eight bytes at a time in a 64-bit word, with no vector instructions.
namespace swar {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHigh = 0x8080808080808080ULL;

// Bit 7 of each byte: set where the byte's low seven bits are at least a.
constexpr std::uint64_t AtLeast(std::uint64_t low_with_high_set, unsigned a) {
  return (low_with_high_set - a * kOnes) & kHigh;
}
// Bit 7 of each byte: set where the byte equals c (c below 0x80).
constexpr std::uint64_t Equal(std::uint64_t x, unsigned c) {
  const std::uint64_t t = x ^ (c * kOnes);
  return ~(((t & ~kHigh) + ~kHigh) | t) & kHigh;
}
// The bits 7 of the eight bytes, as eight bits.
constexpr std::uint64_t Gather(std::uint64_t m) { return ((m >> 7) * 0x0102040810204080ULL) >> 56; }

}  // namespace swar

[[maybe_unused]] inline Block ClassifyPortable(const Byte* p) {
  using namespace swar;
  Block b{0, 0, 0};
  for (unsigned i = 0; i < 64; i += 8) {
    std::uint64_t x;
    __builtin_memcpy(&x, p + i, 8);
    const std::uint64_t high = x & kHigh;
    const std::uint64_t y = x | kHigh;  // the low seven bits, above any borrow
    const std::uint64_t lead = high & ((AtLeast(y, 0x01) & ~AtLeast(y, 0x20)) | (AtLeast(y, 0x60) & ~AtLeast(y, 0x7D)));
    const std::uint64_t kana = high & AtLeast(y, 0x21) & ~AtLeast(y, 0x60);
    // "<" and ">" differ in one bit only.
    const std::uint64_t special =
        ~high & (Equal(x, '\r') | Equal(x, '&') | Equal(x, ':') | Equal(x | (2 * kOnes), '>'));
    b.lead |= Gather(lead) << i;
    b.candidates |= Gather(kana | special) << i;
    b.high |= Gather(high) << i;
  }
  return b;
}

// The stop bytes among the 64 bytes at p, one bit a byte. `odd` says whether
// an odd run of lead bytes ends just before p, and is updated for p + 64.
template <Block (*Classify)(const Byte*)>
inline std::uint64_t BlockStopsWith(const Byte* p, bool& odd) {
  const Block b = Classify(p);
  // A kana byte after an odd run of leads is a second byte; a special byte
  // there (never 0x80 or above) follows a lead that stands alone.
  return b.candidates & ~(OddRunEnds(b.lead, odd) & b.high);
}

// The first stop byte in [p, end), or end, one byte at a time.
inline const Byte* FindStopTail(const Byte* p, const Byte* end, bool odd) {
  for (; p < end; ++p) {
    const unsigned c = kClass[*p];
    if (c & 1) {
      odd = !odd;
      continue;
    }
    if ((c & 2) && !(odd && (c & 4))) return p;
    odd = false;
  }
  return end;
}

// The first byte in [p, end) that is no URL character, or end.
[[maybe_unused]] inline const Byte* UrlEndPortable(const Byte* p, const Byte* end) {
  while (p < end && IsUrlByte(*p)) ++p;
  return p;
}

}  // namespace
}  // namespace marbrook::scan
