#pragma once

// What a stop becomes: the action of each byte the scan stops at, in a table
// that each encoding derives from its rules at compile time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "scan/scan.h"

namespace marbrook::scan {
namespace {

// A CR takes the LF after it along (kLineEnd), a LF alone in UTF-8 does not
// (kBareLineEnd); a ":" may end a scheme's letters (kColon); the traits'
// rule takes the rest that an encoding with a state has (kRule). The
// others only put their text in place of their bytes; the two that need
// more come last, so that one compare sends a stop aside.
enum ActionKind : std::uint8_t { kReplace, kLineEnd, kBareLineEnd, kColon, kRule };

// The set a text must be written in, for an encoding with a state: ASCII
// for markup, or whatever set the page is in.
inline constexpr std::uint8_t kAsciiSet = 0;
inline constexpr std::uint8_t kAnySet = 0xFF;
inline constexpr unsigned kNoDesignation = 0xFF;

// The text is padded to 8 bytes, so that it is written in one move. A stop
// takes `advance` bytes, and a CR the LF after it too (TakesLf).
struct alignas(16) Action {
  char text[8];
  std::uint8_t length;
  std::uint8_t advance;
  ActionKind kind;
  std::uint8_t set;
};

template <std::size_t N>
constexpr void SetAction(std::array<Action, N>& t, unsigned i, std::string_view text, ActionKind kind,
                         unsigned advance = 1, std::uint8_t set = kAnySet) {
  for (std::size_t k = 0; k < 8; ++k) t[i].text[k] = k < text.size() ? text[k] : '\0';
  t[i].length = static_cast<std::uint8_t>(text.size());
  t[i].advance = static_cast<std::uint8_t>(advance);
  t[i].kind = kind;
  t[i].set = set;
}

// Whether the stop at p is a CR with its LF after it, which the line end
// takes along; a table gives a CR, and a CR alone, kLineEnd.
inline bool TakesLf(const Byte* p) {
  std::uint16_t pair;
  std::memcpy(&pair, p, 2);
  return pair == ('\r' | '\n' << 8);
}
template <std::size_t N>
constexpr bool OnlyCrEndsWithItsLf(const std::array<Action, N>& t) {
  for (std::size_t i = 0; i < N; ++i) {
    if ((t[i].kind == kLineEnd) != (i == '\r')) return false;
  }
  return true;
}

// Whether every stop of a table takes its own byte alone (and a CR its LF),
// which the scan then need not read; a byte that is no stop has none.
template <std::size_t N>
constexpr bool EveryStopTakesOneByte(const std::array<Action, N>& t) {
  for (const Action& a : t) {
    if (a.advance > 1) return false;
  }
  return true;
}

// The most output one stop of a table writes.
template <std::size_t N>
constexpr std::size_t LongestAction(const std::array<Action, N>& t) {
  std::size_t n = 0;
  for (const Action& a : t) n = a.length > n ? a.length : n;
  return n;
}

// What a reader without sets or parity carries from byte to byte: nothing.
struct Nothing {};

// What a run's writing gives back: the end of what it wrote, and how many of
// the bytes it was given it took, which a decoder keeps to whole characters.
struct Written {
  char* to;
  std::size_t taken;
};
// What a rule gives back: how many bytes it took, and the end of what it
// wrote.
struct Taken {
  std::size_t bytes;
  char* to;
};

}  // namespace
}  // namespace marbrook::scan
