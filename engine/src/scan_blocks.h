#pragma once

// The block scan shared by the portable and the vector paths. Everything here
// has internal linkage, so that each path's translation unit, built with its
// own instruction set, keeps its own copy.

#include <array>
#include <cstdint>

#include "scan.h"

namespace marbrook::scan {
namespace {

// Bit 0: lead byte; bit 1: kana range; bit 2: special.
constexpr std::array<std::uint8_t, 256> MakeClasses() {
  std::array<std::uint8_t, 256> t{};
  for (unsigned b = 0; b < 256; ++b) {
    t[b] = static_cast<std::uint8_t>((IsLeadByte(b) ? 1 : 0) | (IsKanaByte(b) ? 2 : 0) | (IsSpecialByte(b) ? 4 : 0));
  }
  return t;
}
constexpr std::array<std::uint8_t, 256> kClass = MakeClasses();

struct Block {
  std::uint64_t lead, kana, special;  // one bit a byte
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
  std::uint64_t ends = 0;
  if (odd) {
    if (lead & 1) {
      // The run goes on from the last block with an odd length so far.
      even_starts &= ~1ULL;
      odd_starts |= 1;
    } else {
      ends |= 1;  // it ended just before this block
    }
  }
  ends |= ((lead + even_starts) & ~lead & ~kEven) | ((lead + odd_starts) & ~lead & kEven);
  // A block of lead bytes only leaves the parity as it was.
  if (lead != ~0ULL) odd = (__builtin_clzll(~lead) & 1) != 0;
  return ends;
}

[[maybe_unused]] inline Block ClassifyPortable(const Byte* p) {
  Block b{0, 0, 0};
  for (unsigned i = 0; i < 64; ++i) {
    const std::uint64_t c = kClass[p[i]];
    b.lead |= (c & 1) << i;
    b.kana |= ((c >> 1) & 1) << i;
    b.special |= ((c >> 2) & 1) << i;
  }
  return b;
}

template <Block (*Classify)(const Byte*)>
inline std::uint64_t BlockStopsWith(const Byte* p, bool& odd) {
  const Block b = Classify(p);
  return b.special | (b.kana & ~OddRunEnds(b.lead, odd));
}

}  // namespace
}  // namespace marbrook::scan
