#pragma once

// The rules of UTF-8 text that the scan needs: which bytes end a line, and
// the half-width katakana U+FF61 to U+FF9F with their full-width forms.
// Each is written here once.

#include <array>
#include <cstdint>
#include <string_view>

namespace marbrook::scan::utf8 {

// A line ends at CR LF, at CR or at LF alone, as in today's text files.
inline constexpr bool IsLineEndByte(unsigned b) { return b == '\r' || b == '\n'; }

// U+FF61 to U+FF9F are EF BD A1 to EF BD BF and EF BE 80 to EF BE 9F. In
// UTF-8 no character's bytes hold the first byte of another, so these three
// bytes are the kana wherever they stand; the scan stops at the first.
inline constexpr unsigned kKanaFirst = 0xEF;
inline constexpr bool IsKana(unsigned b0, unsigned b1, unsigned b2) {
  return b0 == kKanaFirst && ((b1 == 0xBD && b2 >= 0xA1 && b2 <= 0xBF) || (b1 == 0xBE && b2 >= 0x80 && b2 <= 0x9F));
}
// The kana's place from U+FF61 on.
inline constexpr unsigned KanaIndex(unsigned b1, unsigned b2) { return (b1 - 0xBD) * 64 + (b2 & 0x3F) - 0x21; }

// The full-width form of each, one character for one: the compatibility
// mapping, but the spacing marks U+309B and U+309C for the two sound marks.
inline constexpr char32_t kFullWidthCodes[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5,
    0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,
    0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC,
    0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4,
    0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C,
};
static_assert(std::size(kFullWidthCodes) == 0xFF9F - 0xFF61 + 1);

// Their UTF-8 bytes. Every one lies from U+0800 to U+FFFF, so it takes
// three bytes, as the half-width character did: the page grows by nothing.
constexpr std::array<std::array<char, 3>, std::size(kFullWidthCodes)> EncodeFullWidth() {
  std::array<std::array<char, 3>, std::size(kFullWidthCodes)> t{};
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char32_t c = kFullWidthCodes[i];
    t[i] = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))};
  }
  return t;
}
inline constexpr auto kFullWidth = EncodeFullWidth();

constexpr bool FullWidthFormsTakeThreeBytes() {
  for (char32_t c : kFullWidthCodes) {
    if (c < 0x800 || c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  }
  return KanaIndex(0xBD, 0xA1) == 0 && KanaIndex(0xBE, 0x9F) == std::size(kFullWidthCodes) - 1;
}
static_assert(FullWidthFormsTakeThreeBytes());

constexpr std::string_view FullWidth(unsigned b1, unsigned b2) {
  const auto& w = kFullWidth[KanaIndex(b1, b2)];
  return {w.data(), w.size()};
}

}  // namespace marbrook::scan::utf8
