#pragma once

// The block scan of UTF-8 text that every kernel shares: which of 64 bytes
// are stops, from a kernel's masks. UTF-8 needs no parity: an ASCII byte is
// always a character of its own, and the first byte of a kana never the
// inside of another character. Everything here has internal linkage, as in
// cp932/blocks.h.

#include <cstdint>

#include "scan/generic/rules.h"
#include "scan/scan.h"
#include "scan/utf8/rules.h"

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
