#pragma once

// The block scan of CP932 text that every kernel shares: which of 64 bytes
// are stops, given a kernel's classification of them, with the lead-byte
// parity that settles a kana byte. Everything here has internal linkage, so
// that each kernel's translation unit, built with its own instruction set,
// keeps its own copy.

#include <array>
#include <cstdint>

#include "scan/cp932/rules.h"
#include "scan/generic/rules.h"
#include "scan/scan.h"

namespace marbrook::scan {
namespace {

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

// Whether an odd run of lead bytes ends with a block whose lead bytes are
// `lead`, `odd` carried to its start: the run at its end, or, in a block of
// lead bytes only, which leaves the parity as it was, the one before it.
inline bool OddAfter(std::uint64_t lead, bool odd) { return lead == ~0ULL ? odd : (__builtin_clzll(~lead) & 1) != 0; }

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
  odd = OddAfter(lead, odd);
  return ends;
}

}  // namespace
}  // namespace marbrook::scan
