#pragma once

// The block scan of UTF-8 text shared by the portable and the vector paths:
// which of 64 bytes are stops. UTF-8 needs no parity: an ASCII byte is
// always a character of its own, and the first byte of a kana never the
// inside of another character. Everything here has internal linkage, as in
// scan_blocks.h.

#include <cstdint>

#include "rules.h"
#include "scan.h"
#include "scan_blocks.h"
#include "utf8.h"

namespace marbrook::scan {
namespace {

// The bytes at which UTF-8 text stops: those of any encoding, and LF.
constexpr bool IsUtf8StopByte(unsigned b) { return IsStopByte(b) || utf8::IsLineEndByte(b); }
static_assert(IsUtf8StopByte('\r') && !IsUtf8StopByte(utf8::kKanaFirst));

// A classifier reads the kana's two bytes after the block too.
inline constexpr std::ptrdiff_t kUtf8Lookahead = 2;

// The stops among the 64 bytes at p from the masks of a block's bytes,
// one bit a byte: a LF just after a CR is part of that line end. A CR at
// the end of one block takes its LF at the start of the next along, so
// that LF is never where a scan resumes.
inline std::uint64_t Utf8BlockStops(std::uint64_t stops, std::uint64_t cr, std::uint64_t lf) {
  return stops | cr | (lf & ~(cr << 1));
}

[[maybe_unused]] inline std::uint64_t Utf8StopsPortable(const Byte* p) {
  using namespace swar;
  std::uint64_t stops = 0, cr = 0, lf = 0;
  for (unsigned i = 0; i < 64; i += 8) {
    std::uint64_t x, x1, x2;  // the bytes from p + i, and one and two further
    __builtin_memcpy(&x, p + i, 8);
    __builtin_memcpy(&x1, p + i + 1, 8);
    __builtin_memcpy(&x2, p + i + 2, 8);
    static_assert(('<' | 2) == '>');
    const std::uint64_t special = Equal(x, '&') | Equal(x, ':') | Equal(x | (2 * kOnes), '>');
    // EF BD A1-BF and EF BE 80-9F: the third byte's range by its low seven bits.
    const std::uint64_t y2 = x2 | kHigh;
    const std::uint64_t third_bd = x2 & kHigh & AtLeast(y2, 0x21) & ~AtLeast(y2, 0x40);
    const std::uint64_t third_be = x2 & kHigh & ~AtLeast(y2, 0x20);
    const std::uint64_t kana =
        Equal(x, utf8::kKanaFirst) & ((Equal(x1, 0xBD) & third_bd) | (Equal(x1, 0xBE) & third_be));
    stops |= Gather(special | kana) << i;
    cr |= Gather(Equal(x, '\r')) << i;
    lf |= Gather(Equal(x, '\n')) << i;
  }
  return Utf8BlockStops(stops, cr, lf);
}

// The first stop in [p, end), one byte at a time; end also where a kana may
// begin in the last two bytes and what follows is still to be read
// (Utf8Unfinished keeps those bytes for the next read).
inline const Byte* FindUtf8StopTail(const Byte* p, const Byte* end) {
  for (; p < end; ++p) {
    const unsigned b = *p;
    if (IsUtf8StopByte(b)) return p;
    if (b != utf8::kKanaFirst) continue;
    if (end - p >= 3) {
      if (utf8::IsKana(b, p[1], p[2])) return p;
    } else if (end - p == 1 || p[1] == 0xBD || p[1] == 0xBE) {
      return end;
    }
  }
  return end;
}

// Where the bytes at the end of [p, end) that may begin a kana start, or end.
inline const Byte* Utf8Unfinished(const Byte* p, const Byte* end) {
  if (end - p >= 1 && end[-1] == utf8::kKanaFirst) return end - 1;
  if (end - p >= 2 && end[-2] == utf8::kKanaFirst && (end[-1] == 0xBD || end[-1] == 0xBE)) return end - 2;
  return end;
}

}  // namespace
}  // namespace marbrook::scan
