#pragma once

// Characters as a UTF-8 page writes them, whatever the text's encoding: each
// character's UTF-8 form packed in a word (its bytes from the lowest, its
// length in the top byte), written in one move of four bytes; and the forms
// of the WHATWG Encoding Standard's indexes by pointer, made at compile
// time. A readers' decoder looks a character up here and writes it; a byte
// that does not decode is written as U+FFFD, as a browser shows it.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scan/scan.h"
#include "scan/utf8/rules.h"
#include "tables/jis0208.h"
#include "tables/jis0212.h"

namespace marbrook::scan {
namespace {

// A character of the Basic Multilingual Plane packed, every one that a
// reader decodes here; 0, no form, for any other.
constexpr std::uint32_t Utf8Packed(char32_t c) {
  if (c < 0x80) return c | 1u << 24;
  if (c < 0x800) return (0xC0 | c >> 6) | (0x80 | (c & 0x3F)) << 8 | 2u << 24;
  if (c < 0x10000) return (0xE0 | c >> 12) | (0x80 | (c >> 6 & 0x3F)) << 8 | (0x80 | (c & 0x3F)) << 16 | 3u << 24;
  return 0;
}
inline constexpr char32_t kReplacement = 0xFFFD;
inline constexpr std::uint32_t kReplacementPacked = Utf8Packed(kReplacement);
static_assert(kReplacementPacked == (0xEF | 0xBF << 8 | 0xBD << 16 | 3u << 24));

// Writes a packed form at `to`, four bytes, and returns its end.
inline char* PutPacked(char* to, std::uint32_t packed) {
  std::memcpy(to, &packed, 4);
  return to + (packed >> 24);
}
// Copies the ASCII bytes from `p` on, up to the first byte that is not or
// `end`, and advances both: eight at a time, a short run too, which the
// input's padding and the page's room past its limit allow.
inline void CopyAscii(const Byte*& p, const Byte* end, char*& to) {
  while (p < end) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    std::memcpy(to, &w, 8);
    const std::uint64_t high = w & 0x8080808080808080ULL;
    const auto ascii = std::min<std::size_t>(high == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(high)) / 8,
                                             static_cast<std::size_t>(end - p));
    p += ascii;
    to += ascii;
    if (ascii < 8) return;
  }
}

// The half-width katakana U+FF61 to U+FF9F, widened as on every page.
constexpr std::array<std::uint32_t, 0x3F> MakeWidened() {
  std::array<std::uint32_t, 0x3F> t{};
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = Utf8Packed(utf8::kFullWidthCodes[i]);
  return t;
}
inline constexpr auto kWidened = MakeWidened();
// A decoded code point as the page writes it: a half-width katakana
// widened, any other as it is.
constexpr std::uint32_t PageForm(char32_t c) {
  return c >= 0xFF61 && c <= 0xFF9F ? kWidened[c - 0xFF61] : c == 0 ? kReplacementPacked : Utf8Packed(c);
}

// Index jis0208 and jis0212 by pointer, as EUC-JP and ISO-2022-JP read
// them (pointers of 94 rows of 94), with `padding` more entries of U+FFFD.
inline constexpr std::size_t kRowPointers = 94 * 94;
template <std::size_t padding = 0>
constexpr std::array<std::uint32_t, kRowPointers + padding> MakeForms(const std::uint16_t* index) {
  std::array<std::uint32_t, kRowPointers + padding> t{};
  for (std::size_t p = 0; p < t.size(); ++p) t[p] = p < kRowPointers ? PageForm(index[p]) : kReplacementPacked;
  return t;
}
inline constexpr auto kJis0208Forms = MakeForms<kRowPointers + 1>(tables::kJis0208);
inline constexpr auto kJis0212Forms = MakeForms(tables::kJis0212);

// Whether a packed form is U+FFFD, which counts a byte that did not decode.
constexpr bool IsReplacement(std::uint32_t packed) { return packed == kReplacementPacked; }

// Each byte's half of a pair's pointer: `past`, the index's size, where the
// byte cannot stand there, so that a pair with such a byte reads U+FFFD from
// the forms' padding, and a pair costs two loads, an add and a load.
using Halves = std::array<std::uint16_t, 256>;
template <class IsPart, class Half>
constexpr Halves MakeHalves(IsPart is_part, Half half, std::size_t past) {
  Halves t{};
  for (unsigned b = 0; b < 256; ++b) t[b] = static_cast<std::uint16_t>(is_part(b) ? half(b) : past);
  return t;
}

// The halves of each byte of a pair and the forms they point to, in one
// block, so that one address reaches all three.
template <std::size_t N>
struct PairForms {
  Halves first, second;
  std::array<std::uint32_t, N> forms;
};

// Decodes the pairs at p that make characters, one after another, as
// Japanese text runs, and stops before the first that does not, or before a
// lone byte at `end`.
template <std::size_t N>
inline void DecodePairs(const Byte*& p, const Byte* end, char*& to, const PairForms<N>& pairs) {
  while (end - p >= 2) {
    const std::uint32_t form = pairs.forms[std::size_t{pairs.first[p[0]]} + pairs.second[p[1]]];
    if (IsReplacement(form)) return;
    to = PutPacked(to, form);
    p += 2;
  }
}


}  // namespace
}  // namespace marbrook::scan
