#pragma once

// The rules of EUC-JP text that the scan needs: which bytes end a line, and
// the half-width katakana (0x8E and a byte 0xA1-0xDF) with their full-width
// forms. Each is written here once.

#include <array>
#include <cstddef>
#include <string_view>

#include "scan/cp932/rules.h"

namespace marbrook::scan::eucjp {

// A line ends at CR LF, at CR or at LF alone: these files come from Unix.
inline constexpr bool IsLineEndByte(unsigned b) { return b == '\r' || b == '\n'; }

// A character of JIS X 0208 is two bytes 0xA1-0xFE, one of JIS X 0212 is
// 0x8F and two more of them.
inline constexpr bool IsPairByte(unsigned b) { return b >= 0xA1 && b <= 0xFE; }
inline constexpr unsigned kSupplementFirst = 0x8F;

// A kana is 0x8E and its code. No character's bytes hold 0x8E but as their
// first, and an ASCII byte is always a character of its own, so the pair is
// a kana wherever it stands; the scan stops at the 0x8E.
inline constexpr unsigned kKanaFirst = 0x8E;
inline constexpr bool IsKanaCode(unsigned b) { return b >= 0xA1 && b <= 0xDF; }
inline constexpr bool IsKana(unsigned b0, unsigned b1) { return b0 == kKanaFirst && IsKanaCode(b1); }

// The same full-width forms as in CP932, moved to JIS X 0208 and there to
// EUC-JP (both bytes with their high bit set).
constexpr std::array<char, 2> EucFromSjis(std::string_view sjis) {
  unsigned s1 = static_cast<unsigned char>(sjis[0]), s2 = static_cast<unsigned char>(sjis[1]);
  unsigned row = 2 * (s1 - (s1 <= 0x9F ? 0x70 : 0xB0));
  unsigned cell;
  if (s2 >= 0x9F) {
    cell = s2 - 0x7E;
  } else {
    row -= 1;
    cell = s2 - (s2 >= 0x80 ? 0x20 : 0x1F);
  }
  return {static_cast<char>(row | 0x80), static_cast<char>(cell | 0x80)};
}
constexpr std::array<std::array<char, 2>, std::size(cp932::kFullWidth)> MakeFullWidth() {
  std::array<std::array<char, 2>, std::size(cp932::kFullWidth)> t{};
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = EucFromSjis(cp932::kFullWidth[i]);
  return t;
}
inline constexpr auto kFullWidth = MakeFullWidth();

// Each is one two-byte character, as the kana was: the page grows by
// nothing. 。 is A1 A3, ア A5 A2.
constexpr bool FullWidthFormsArePairs() {
  for (const auto& w : kFullWidth) {
    for (char c : w) {
      if (static_cast<unsigned char>(c) < 0xA1 || static_cast<unsigned char>(c) > 0xFE) return false;
    }
  }
  return kFullWidth[0][0] == '\xA1' && kFullWidth[0][1] == '\xA3' && kFullWidth[0xB1 - 0xA1][0] == '\xA5' &&
         kFullWidth[0xB1 - 0xA1][1] == '\xA2';
}
static_assert(FullWidthFormsArePairs());

constexpr std::string_view FullWidth(unsigned code) {
  const auto& w = kFullWidth[code - 0xA1];
  return {w.data(), w.size()};
}

}  // namespace marbrook::scan::eucjp
