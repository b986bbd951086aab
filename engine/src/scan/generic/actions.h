#pragma once

// What a stop becomes: the action of each byte the scan stops at, in a table
// that each encoding derives from its rules at compile time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace marbrook::scan {
namespace {

// A CR (kLineEnd) takes the LF after it along, a LF alone in UTF-8 does not
// (kBareLineEnd); a kana of several bytes takes those after the stop byte
// along (the traits' kKanaTail).
enum ActionKind : std::uint8_t { kReplace, kLineEnd, kColon, kKana, kBareLineEnd };

// The text is padded to 8 bytes, so that it is written in one move.
struct Action {
  char text[8];
  std::uint8_t length;
  ActionKind kind;
};

template <std::size_t N>
constexpr void SetAction(std::array<Action, N>& t, unsigned i, std::string_view text, ActionKind kind) {
  for (std::size_t k = 0; k < text.size(); ++k) t[i].text[k] = text[k];
  t[i].length = static_cast<std::uint8_t>(text.size());
  t[i].kind = kind;
}

// The most output one stop of a table writes.
template <std::size_t N>
constexpr std::size_t LongestAction(const std::array<Action, N>& t) {
  std::size_t n = 0;
  for (const Action& a : t) n = a.length > n ? a.length : n;
  return n;
}

}  // namespace
}  // namespace marbrook::scan
