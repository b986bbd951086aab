#pragma once

// The rules of ISO-2022-JP text: seven bits, in which escape sequences
// (designations) choose the set of the bytes that follow, and SO and SI
// shift into the half-width katakana and back. The text begins in ASCII.
// A designation, a shift and the bytes CR and LF mean the same in every set;
// no character's bytes hold them. Each rule is written here once.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "scan/eucjp/rules.h"
#include "tables/jis0212.h"

namespace marbrook::scan::iso2022jp {

inline constexpr unsigned kEsc = 0x1B, kShiftOut = 0x0E, kShiftIn = 0x0F;

enum class Set : unsigned char { kAscii, kJisRoman, kJis1978, kJis1983, kJisX0212, kHalfKana };

struct Designation {
  std::string_view bytes;
  Set set;
};
inline constexpr Designation kDesignations[] = {
    {"\x1B(B", Set::kAscii},    {"\x1B(J", Set::kJisRoman},  {"\x1B$@", Set::kJis1978},
    {"\x1B$B", Set::kJis1983},  {"\x1B$(D", Set::kJisX0212}, {"\x1B(I", Set::kHalfKana},
};
inline constexpr std::size_t kLongestDesignation = 4;

constexpr bool IsTwoByteSet(Set set) { return set == Set::kJis1978 || set == Set::kJis1983 || set == Set::kJisX0212; }
constexpr bool IsSingleByteSet(Set set) { return set == Set::kAscii || set == Set::kJisRoman; }

// The sets that a browser's decoder knows, by the WHATWG Encoding Standard:
// the page designates no other. It reads ESC $ ( D as two characters of
// text, after which what was meant as pairs of JIS X 0212 is ASCII, markup
// included; the page writes those characters as references in ASCII, and
// the half-width katakana in JIS X 0208.
constexpr bool IsPageSet(Set set) { return set != Set::kJisX0212 && set != Set::kHalfKana; }

// The character of JIS X 0212 that a pair's bytes (0x21-0x7E) stand for,
// or 0 where the set has none.
constexpr char32_t Jis0212(unsigned first, unsigned second) {
  return tables::kJis0212[(first - 0x21) * 94 + (second - 0x21)];
}

// The bytes that designate `set`.
constexpr std::string_view DesignationOf(Set set) {
  for (const Designation& d : kDesignations) {
    if (d.set == set) return d.bytes;
  }
  return {};
}

// What the bytes from an ESC on begin: a designation (length > 0), none
// (length 0), or, where `bytes` ends first, perhaps one (cut).
struct Parsed {
  std::size_t length;
  Set set;
  bool cut;
};
// By its bytes, as often as text changes its set.
constexpr Parsed ParseDesignation(std::string_view bytes) {
  const auto at = [bytes](std::size_t i) { return i < bytes.size() ? bytes[i] : '\0'; };
  if (at(0) != static_cast<char>(kEsc)) return {0, Set::kAscii, false};
  const char third = at(2);
  if (at(1) == '(') {
    if (third == 'B') return {3, Set::kAscii, false};
    if (third == 'J') return {3, Set::kJisRoman, false};
    if (third == 'I') return {3, Set::kHalfKana, false};
  } else if (at(1) == '$') {
    if (third == 'B') return {3, Set::kJis1983, false};
    if (third == '@') return {3, Set::kJis1978, false};
    if (third == '(' && at(3) == 'D') return {4, Set::kJisX0212, false};
    return {0, Set::kAscii, bytes.size() == 2 || (bytes.size() == 3 && third == '(')};
  }
  return {0, Set::kAscii, bytes.size() == 1 || (bytes.size() == 2 && at(1) == '(')};
}
// The same as the table says.
constexpr bool ParsedAsTheTableSays() {
  for (const Designation& d : kDesignations) {
    const Parsed p = ParseDesignation(d.bytes);
    if (p.length != d.bytes.size() || p.set != d.set || p.cut) return false;
    for (std::size_t n = 1; n < d.bytes.size(); ++n) {
      if (!ParseDesignation(d.bytes.substr(0, n)).cut) return false;
    }
  }
  return !ParseDesignation("\x1B$A").cut && ParseDesignation("\x1B$A").length == 0 &&
         !ParseDesignation("\x1B$(").length && !ParseDesignation("\x1B(Z").cut && !ParseDesignation("\x1B)").cut;
}
static_assert(ParsedAsTheTableSays());

// A two-byte character's bytes, and a half-width katakana's.
constexpr bool IsPairByte(unsigned b) { return b >= 0x21 && b <= 0x7E; }
constexpr bool IsKanaByte(unsigned b) { return b >= 0x21 && b <= 0x5F; }

// The full-width form of each half-width katakana (0x21-0x5F), a character
// of JIS X 0208: EUC-JP's form without the high bits.
constexpr std::array<std::array<char, 2>, std::size(eucjp::kFullWidth)> MakeFullWidth() {
  std::array<std::array<char, 2>, std::size(eucjp::kFullWidth)> t{};
  for (std::size_t i = 0; i < t.size(); ++i) {
    for (std::size_t k = 0; k < 2; ++k) t[i][k] = static_cast<char>(eucjp::kFullWidth[i][k] & 0x7F);
  }
  return t;
}
inline constexpr auto kFullWidth = MakeFullWidth();
static_assert(std::size(kFullWidth) == 0x5F - 0x21 + 1);

// Whether `window`, from a file's first byte that is ESC or above 0x7F,
// reads as ISO-2022-JP: no byte above 0x7F, every ESC a designation (but
// one that the end cuts short), and at least one of a two-byte set. Its
// first byte, an ESC, is then a designation too.
constexpr bool IsWindow(std::string_view window) {
  bool two_byte = false;
  for (std::size_t i = 0; i < window.size(); ++i) {
    const auto b = static_cast<unsigned char>(window[i]);
    if (b > 0x7F) return false;
    if (b != kEsc) continue;
    const Parsed d = ParseDesignation(window.substr(i));
    if (d.length == 0) return d.cut && two_byte;
    two_byte = two_byte || IsTwoByteSet(d.set);
    i += d.length - 1;
  }
  return two_byte;
}

// Where the text is after `text`: the set designated last, and whether a
// SO came after the last SI. Every ESC and every shift counts, wherever it
// stands, since no character's bytes hold them.
struct State {
  Set designated = Set::kAscii;
  bool shifted = false;
};
// The offset of the last `c` in `text`, or npos: a chunk at a time from the
// end, each searched forward by memchr, which is fast where `c` is rare, as
// a shift is, and cheap where it is not.
inline std::size_t FindLast(std::string_view text, char c) {
  constexpr std::size_t kChunk = 4096;
  for (std::size_t end = text.size(); end > 0;) {
    const std::size_t start = end > kChunk ? end - kChunk : 0;
    const char* found = static_cast<const char*>(std::memchr(text.data() + start, c, end - start));
    if (found != nullptr) {
      for (const char* next; (next = static_cast<const char*>(std::memchr(found + 1, c, static_cast<std::size_t>(
                                                                         text.data() + end - found - 1)))) != nullptr;) {
        found = next;
      }
      return static_cast<std::size_t>(found - text.data());
    }
    end = start;
  }
  return std::string_view::npos;
}

inline State StateAfter(std::string_view text, State state) {
  for (std::string_view rest = text;;) {
    const std::size_t i = FindLast(rest, static_cast<char>(kEsc));
    if (i == std::string_view::npos) break;
    const Parsed d = ParseDesignation(text.substr(i));
    if (d.length != 0) {
      state.designated = d.set;
      break;
    }
    rest = rest.substr(0, i);
  }
  const std::size_t out = FindLast(text, static_cast<char>(kShiftOut));
  const std::size_t in = FindLast(text, static_cast<char>(kShiftIn));
  if (out != std::string_view::npos || in != std::string_view::npos) {
    state.shifted = out != std::string_view::npos && (in == std::string_view::npos || out > in);
  }
  return state;
}

}  // namespace marbrook::scan::iso2022jp
