#pragma once

// CP932 as the block loop sees it (the traits that generic/body_scan.h
// asks of an encoding), for a kernel's classifier and address end.

#include <array>
#include <cstddef>
#include <cstdint>

#include "scan/cp932/blocks.h"
#include "scan/cp932/rules.h"
#include "scan/generic/actions.h"
#include "scan/generic/rules.h"
#include "scan/scan.h"

namespace marbrook::scan {
namespace {

constexpr std::array<bool, 256> MakeLeadTable() {
  std::array<bool, 256> t{};
  for (unsigned b = 0; b < 256; ++b) t[b] = cp932::IsLeadByte(b);
  return t;
}
constexpr std::array<bool, 256> kLead = MakeLeadTable();

constexpr std::array<Action, 256> MakeCp932Actions() {
  std::array<Action, 256> t{};
  for (unsigned b = 0; b < 256; ++b) {
    if (!Escaped(b).empty()) SetAction(t, b, Escaped(b), kReplace);
    if (cp932::IsKanaByte(b)) SetAction(t, b, cp932::FullWidth(b), kReplace);
  }
  SetAction(t, '\r', kLineBreak, kLineEnd);
  SetAction(t, ':', ":", kColon);
  return t;
}
constexpr std::array<Action, 256> kCp932Actions = MakeCp932Actions();
// Every stop the scan reports has its action.
constexpr bool EveryStopHasAnAction() {
  for (unsigned b = 0; b < 256; ++b) {
    if ((IsStopByte(b) || cp932::IsKanaByte(b)) != (kCp932Actions[b].length != 0)) return false;
  }
  return true;
}
static_assert(EveryStopHasAnAction());

template <Block (*Classify)(const Byte*), UrlEndFn UrlEndOf>
struct Cp932Text {
  static constexpr std::ptrdiff_t kLookahead = 0;
  // A kana is one byte, replaced like any other stop.
  static constexpr std::size_t kKanaTail = 0;
  static constexpr std::size_t kLongestAction = LongestAction(kCp932Actions);
  // The colons that Stops() gives are the ":" bytes and nothing else.
  static constexpr bool kExactColons = true;
  static std::uint64_t Stops(const Byte* p, bool& odd) {
    std::uint64_t colons;
    return BlockStopsWith<Classify>(p, odd, colons);
  }
  // The stops, and those of them that may be a ":", in a register of their
  // own: telling a ":" then waits for no load.
  static std::uint64_t Stops(const Byte* p, bool& odd, std::uint64_t& colons) {
    return BlockStopsWith<Classify>(p, odd, colons);
  }
  static const Byte* StopTail(const Byte* p, const Byte* end, bool odd) { return FindStopTail(p, end, odd); }
  static const Byte* Unfinished(const Byte*, const Byte* end) { return end; }
  static const Action& ActionAt(const Byte* s) { return kCp932Actions[*s]; }
  static bool EndsLine(const Action& action) { return action.kind == kLineEnd; }
  static std::size_t Length(const Action& action, const Byte* s) {
    return 1 + static_cast<std::size_t>(EndsLine(action) & (s[1] == '\n'));
  }
  static bool IsLead(Byte b) { return kLead[b]; }
  static const Byte* UrlEnd(const Byte* p, const Byte* end) { return UrlEndOf(p, end); }
};

}  // namespace
}  // namespace marbrook::scan
