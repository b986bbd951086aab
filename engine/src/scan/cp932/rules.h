#pragma once

// The rules of code page 932 (Shift_JIS) that the scan needs: which bytes
// begin or may end a double-byte character, which end a line, and the
// half-width katakana with their full-width forms. Each is written here once.

#include <array>
#include <string_view>

namespace marbrook::scan::cp932 {

struct ByteRange {
  unsigned first, last;  // inclusive
  constexpr bool Holds(unsigned b) const { return b >= first && b <= last; }
};

inline constexpr ByteRange kLeadRanges[] = {{0x81, 0x9F}, {0xE0, 0xFC}};
inline constexpr ByteRange kTrailRanges[] = {{0x40, 0x7E}, {0x80, 0xFC}};
// Half-width katakana, from "｡" to "ﾟ".
inline constexpr ByteRange kKanaRange = {0xA1, 0xDF};

// A line ends at CR LF, at CR or at LF alone: Windows' text, old Macintosh
// text, and the text of Linux, of nkf -s and of today's Notepad.
inline constexpr bool IsLineEndByte(unsigned b) { return b == '\r' || b == '\n'; }

inline constexpr bool IsLeadByte(unsigned b) { return kLeadRanges[0].Holds(b) || kLeadRanges[1].Holds(b); }
inline constexpr bool IsTrailByte(unsigned b) { return kTrailRanges[0].Holds(b) || kTrailRanges[1].Holds(b); }
inline constexpr bool IsKanaByte(unsigned b) { return kKanaRange.Holds(b); }

// The scan tells a second byte by the parity of the run of lead bytes
// before it (scan.h), which holds because every lead byte may also be a
// second byte, and because no byte of the kana range, which the scan must
// find, begins a character of two.
constexpr bool LeadsCanTrail() {
  for (unsigned b = 0; b < 256; ++b) {
    if (IsLeadByte(b) && !IsTrailByte(b)) return false;
    if (IsLeadByte(b) && IsKanaByte(b)) return false;
  }
  return true;
}
static_assert(LeadsCanTrail());

// The full-width form of each half-width katakana, in CP932, one character
// for one: a sound mark after a kana stays a mark of its own.
inline constexpr std::string_view kFullWidth[kKanaRange.last - kKanaRange.first + 1] = {
    "\x81\x42", "\x81\x75", "\x81\x76", "\x81\x41", "\x81\x45", "\x83\x92", "\x83\x40", "\x83\x42",
    "\x83\x44", "\x83\x46", "\x83\x48", "\x83\x83", "\x83\x85", "\x83\x87", "\x83\x62", "\x81\x5b",
    "\x83\x41", "\x83\x43", "\x83\x45", "\x83\x47", "\x83\x49", "\x83\x4a", "\x83\x4c", "\x83\x4e",
    "\x83\x50", "\x83\x52", "\x83\x54", "\x83\x56", "\x83\x58", "\x83\x5a", "\x83\x5c", "\x83\x5e",
    "\x83\x60", "\x83\x63", "\x83\x65", "\x83\x67", "\x83\x69", "\x83\x6a", "\x83\x6b", "\x83\x6c",
    "\x83\x6d", "\x83\x6e", "\x83\x71", "\x83\x74", "\x83\x77", "\x83\x7a", "\x83\x7d", "\x83\x7e",
    "\x83\x80", "\x83\x81", "\x83\x82", "\x83\x84", "\x83\x86", "\x83\x88", "\x83\x89", "\x83\x8a",
    "\x83\x8b", "\x83\x8c", "\x83\x8d", "\x83\x8f", "\x83\x93", "\x81\x4a", "\x81\x4b",
};

constexpr std::string_view FullWidth(unsigned kana) { return kFullWidth[kana - kKanaRange.first]; }

// Each is one character of two bytes.
constexpr bool FullWidthFormsAreCharacters() {
  for (std::string_view w : kFullWidth) {
    if (w.size() != 2 || !IsLeadByte(static_cast<unsigned char>(w[0])) || !IsTrailByte(static_cast<unsigned char>(w[1]))) {
      return false;
    }
  }
  return true;
}
static_assert(FullWidthFormsAreCharacters());

}  // namespace marbrook::scan::cp932
