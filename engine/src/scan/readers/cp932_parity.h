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

// CP932's stops: those of every encoding, and a LF, which ends a line
// alone as a CR does. A LF just after a CR is a stop too, which the CR's
// line end then takes along.
inline constexpr bool IsCp932StopByte(unsigned b) { return IsStopByte(b) || cp932::IsLineEndByte(b); }

// A stop byte is ASCII, below 0x80, and never the second byte of a CP932
// character: after a lead it shows the lead stands alone.
constexpr bool StopBytesNeverTrail() {
  for (unsigned b = 0; b < 256; ++b) {
    if (IsCp932StopByte(b) && (b >= 0x80 || cp932::IsTrailByte(b))) return false;
  }
  return true;
}
static_assert(StopBytesNeverTrail());

struct Block {
  std::uint64_t lead, candidates, high;  // one bit a byte
};

// The second bytes of a block's characters of two, `odd` carried to its
// start (byte 0 is one) and then to the next block's. This is the parity of
// runs of backslashes before a quote, as simdjson finds it, with lead bytes
// for backslashes: in a run of leads that begins a character, the bytes at
// its odd offsets are second bytes, and so is the byte after it where the
// run is odd in length.
//
// Worked example, the first 12 bytes of a block (bit i is byte i, written
// here from the left; L a lead byte, k a kana byte, . any other), with
// nothing carried in (kOdd has the bits at odd offsets):
//
//   bytes                    L k L L k L L L k . L .
//   lead                     1 0 1 1 0 1 1 1 0 0 1 0
//   lead << 1 | kOdd         0 1 0 1 1 1 1 1 1 1 0 1
//     - lead                 1 0 1 1 0 0 0 0 1 1 1 0
//     ^ kOdd = code          1 1 1 0 0 1 0 1 1 0 1 1
//   code ^ lead = seconds    0 1 0 1 0 0 1 0 1 0 0 1
//
// A run of leads that begins at an even offset borrows through the bits
// kOdd sets there, one at an odd offset (the run at 5) sets those it
// clears: after the xor, code holds 1 at each lead that begins a character
// and at each other byte that is a second byte.
// 1. The lead at 0 begins a character: the k at 1 is its second byte.
// 2. The run of two at 2 is one character: the k at 4 begins one, a stop.
// 3. The run of three at 5 is a character and a lead: the k at 8 is a
//    second byte.
// 4. The lead at 10 takes byte 11, whatever it is, as its second.
inline std::uint64_t SecondBytes(std::uint64_t lead, bool& odd) {
  constexpr std::uint64_t kOdd = 0xAAAAAAAAAAAAAAAAULL;
  const std::uint64_t carried = odd ? 1 : 0;
  // A lead that is a second byte begins nothing.
  const std::uint64_t may_begin = lead & ~carried;
  const std::uint64_t code = (((may_begin << 1) | kOdd) - may_begin) ^ kOdd;
  odd = ((code & lead) >> 63) != 0;
  return code ^ (lead | carried);
}

}  // namespace
}  // namespace marbrook::scan
