#pragma once

// UTF-8 as the block loop sees it (the traits that generic/body_scan.h asks
// of an encoding), for a kernel's classifier and address end.

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "scan/generic/actions.h"
#include "scan/generic/rules.h"
#include "scan/scan.h"
#include "scan/utf8/blocks.h"
#include "scan/utf8/rules.h"

namespace marbrook::scan {
namespace {

// The actions of the stop bytes, then those of the kana, found at
// 256 + Utf8KanaSlot of their last two bytes.
constexpr unsigned Utf8KanaSlot(unsigned b1, unsigned b2) { return ((b1 & 2) << 5) | (b2 & 0x3F); }
constexpr std::array<Action, 256 + 128> MakeUtf8Actions() {
  std::array<Action, 256 + 128> t{};
  for (unsigned b = 0; b < 256; ++b) {
    if (!Escaped(b).empty()) SetAction(t, b, Escaped(b), kReplace);
  }
  SetAction(t, '\r', kLineBreak, kLineEnd);
  SetAction(t, '\n', kLineBreak, kBareLineEnd);
  SetAction(t, ':', ":", kColon);
  for (unsigned b1 : {0xBDu, 0xBEu}) {
    for (unsigned b2 = 0x80; b2 <= 0xBF; ++b2) {
      if (utf8::IsKana(utf8::kKanaFirst, b1, b2)) SetAction(t, 256 + Utf8KanaSlot(b1, b2), utf8::FullWidth(b1, b2), kKana);
    }
  }
  return t;
}
constexpr std::array<Action, 256 + 128> kUtf8Actions = MakeUtf8Actions();
// Every stop has its action, and no two kana share a slot.
constexpr bool EveryUtf8StopHasAnAction() {
  for (unsigned b = 0; b < 256; ++b) {
    if (IsUtf8StopByte(b) != (kUtf8Actions[b].length != 0)) return false;
  }
  unsigned kana = 0;
  for (unsigned i = 256; i < kUtf8Actions.size(); ++i) kana += kUtf8Actions[i].length != 0;
  return kana == std::size(utf8::kFullWidthCodes);
}
static_assert(EveryUtf8StopHasAnAction());

// UTF-8 has no lead bytes in CP932's sense, so the parity stays even. Where
// a kernel has no cheap way to find the colons, every stop may be one.
template <std::uint64_t (*Classify)(const Byte*), UrlEndFn UrlEndOf,
          std::uint64_t (*ColonsOf)(const Byte*) = nullptr>
struct Utf8Text {
  static constexpr std::ptrdiff_t kLookahead = kUtf8Lookahead;
  static constexpr std::size_t kKanaTail = 2;
  static constexpr std::size_t kLongestAction = LongestAction(kUtf8Actions);
  static constexpr bool kExactColons = ColonsOf != nullptr;
  static std::uint64_t Stops(const Byte* p, bool&) { return Classify(p); }
  static std::uint64_t Stops(const Byte* p, bool&, std::uint64_t& colons) {
    if constexpr (ColonsOf != nullptr) {
      colons = ColonsOf(p);
    } else {
      colons = ~0ULL;
    }
    return Classify(p);
  }
  static const Byte* StopTail(const Byte* p, const Byte* end, bool) { return FindUtf8StopTail(p, end); }
  static const Byte* Unfinished(const Byte* p, const Byte* end) { return Utf8Unfinished(p, end); }
  static const Action& ActionAt(const Byte* s) {
    const unsigned slot = *s == utf8::kKanaFirst ? 256 + Utf8KanaSlot(s[1], s[2]) : *s;
    return kUtf8Actions[slot];
  }
  static bool EndsLine(const Action& action) { return action.kind == kLineEnd || action.kind == kBareLineEnd; }
  static std::size_t Length(const Action& action, const Byte* s) {
    return 1 + kKanaTail * static_cast<std::size_t>(action.kind == kKana) +
           static_cast<std::size_t>((action.kind == kLineEnd) & (s[1] == '\n'));
  }
  static bool IsLead(Byte) { return false; }
  static const Byte* UrlEnd(const Byte* p, const Byte* end) { return UrlEndOf(p, end); }
};

}  // namespace
}  // namespace marbrook::scan
