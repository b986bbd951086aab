#pragma once

// The block scan of CP932 text shared by the portable and the vector paths:
// which of 64 bytes are stops, with the lead-byte parity that settles a
// kana byte. Everything here has internal linkage, so that each path's
// translation unit, built with its own instruction set, keeps its own copy.

#include <array>
#include <cstdint>

#include "cp932.h"
#include "rules.h"
#include "scan.h"

namespace marbrook::scan {
namespace {

// Bit 0: lead byte; bit 1: stop candidate (special or kana range); bit 2:
// 0x80 and above, which tells a kana candidate from a special one.
constexpr std::array<std::uint8_t, 256> MakeClasses() {
  std::array<std::uint8_t, 256> t{};
  for (unsigned b = 0; b < 256; ++b) {
    t[b] = static_cast<std::uint8_t>((cp932::IsLeadByte(b) ? 1 : 0) | (cp932::IsKanaByte(b) || IsStopByte(b) ? 2 : 0) |
                                     (b >= 0x80 ? 4 : 0));
  }
  return t;
}
constexpr std::array<std::uint8_t, 256> kClass = MakeClasses();

// A stop byte of any encoding is ASCII, below 0x80, and never the second
// byte of a CP932 character: after a lead it shows the lead stands alone.
constexpr bool StopBytesNeverTrail() {
  for (unsigned b = 0; b < 256; ++b) {
    if (IsStopByte(b) && (b >= 0x80 || cp932::IsTrailByte(b))) return false;
  }
  return true;
}
static_assert(StopBytesNeverTrail());

struct Block {
  std::uint64_t lead, candidates, high, colon;  // one bit a byte
};

// The positions that follow an odd run of lead bytes. A run's carry, added at
// its start, lands just past its end; runs that start at even and at odd
// positions are added apart, so that the end's position tells the length's
// parity. `odd` carries the run that crosses into the next block.
//
// Worked example, the first 12 bytes of a block (bit i is byte i, written
// here from the left; L a lead byte, k a kana byte, . any other), with no
// run carried in:
//
//   bytes                    L k L L k L L L k . L .
//   lead                     1 0 1 1 0 1 1 1 0 0 1 0
//   starts = lead & ~(lead << 1)
//                            1 0 1 0 0 1 0 0 0 0 1 0
//   even_starts (kEven)      1 0 1 0 0 0 0 0 0 0 1 0   runs at 0, 2, 10
//   odd_starts               0 0 0 0 0 1 0 0 0 0 0 0   the run at 5
//   lead + even_starts       0 1 0 0 1 1 1 1 0 0 0 1   carries land at 1, 4, 11
//     & ~lead & ~kEven       0 1 0 0 0 0 0 0 0 0 0 1   kept where odd: 1, 11
//   lead + odd_starts        1 0 1 1 0 0 0 0 1 0 1 0   the carry lands at 8
//     & ~lead & kEven        0 0 0 0 0 0 0 0 1 0 0 0   kept where even: 8
//   ends                     0 1 0 0 0 0 0 0 1 0 0 1
//
// 1. A run of one lead (at 0) ends at 1, an odd position: the k at 1 is the
//    lead's second byte.
// 2. The run of two at 2 ends at 4, even for an even start: the k at 4
//    begins a character and is a stop.
// 3. The run of three at 5 ends at 8, even for an odd start: the k at 8 is
//    a second byte.
// 4. The run of one at 10 ends at 11: whatever byte 11 is, it is a second
//    byte, which matters only for a kana byte.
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

// A range of bytes of 0x80 and above is told by the low seven bits alone,
// which AtLeast compares: its bounds are the low seven bits of its first
// byte and of the byte after its last (0x81 and 0xA0 give 0x01 and 0x20).
constexpr unsigned Low7(unsigned b) { return b & 0x7F; }
// Bit 7 of each byte whose low seven bits `y` (with bit 7 set) put it in
// `r`, a range of high bytes; bit 7 of the byte itself must be tested too.
constexpr std::uint64_t InHighRange(std::uint64_t y, cp932::ByteRange r) {
  return AtLeast(y, Low7(r.first)) & ~AtLeast(y, Low7(r.last + 1));
}
static_assert(cp932::kLeadRanges[0].first >= 0x80 && cp932::kLeadRanges[1].last + 1 <= 0xFF &&
              cp932::kKanaRange.first >= 0x80 && cp932::kKanaRange.last + 1 <= 0xFF);

}  // namespace swar

[[maybe_unused]] inline Block ClassifyPortable(const Byte* p) {
  using namespace swar;
  Block b{0, 0, 0, 0};
  for (unsigned i = 0; i < 64; i += 8) {
    std::uint64_t x;
    __builtin_memcpy(&x, p + i, 8);
    const std::uint64_t high = x & kHigh;
    const std::uint64_t y = x | kHigh;  // the low seven bits, above any borrow
    const std::uint64_t lead =
        high & (InHighRange(y, cp932::kLeadRanges[0]) | InHighRange(y, cp932::kLeadRanges[1]));
    const std::uint64_t kana = high & InHighRange(y, cp932::kKanaRange);
    // "<" and ">" differ in one bit only.
    static_assert(('<' | 2) == '>');
    const std::uint64_t colon = ~high & Equal(x, ':');
    const std::uint64_t special = colon | (~high & (Equal(x, '\r') | Equal(x, '&') | Equal(x | (2 * kOnes), '>')));
    b.lead |= Gather(lead) << i;
    b.candidates |= Gather(kana | special) << i;
    b.high |= Gather(high) << i;
    b.colon |= Gather(colon) << i;
  }
  return b;
}

// The stop bytes among the 64 bytes at p, one bit a byte, and the colons
// among them. `odd` says whether an odd run of lead bytes ends just before
// p, and is updated for p + 64.
template <Block (*Classify)(const Byte*)>
inline std::uint64_t BlockStopsWith(const Byte* p, bool& odd, std::uint64_t& colons) {
  const Block b = Classify(p);
  // A ":" is never a second byte.
  colons = b.colon;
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
