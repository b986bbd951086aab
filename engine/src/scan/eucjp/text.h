#pragma once

// EUC-JP as the block loop sees it (the traits that generic/body_scan.h asks
// of an encoding), for a kernel's classifier and address end, with the
// block scan every kernel shares. Like UTF-8 it needs no parity: an ASCII
// byte is always a character of its own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "scan/eucjp/rules.h"
#include "scan/generic/actions.h"
#include "scan/generic/rules.h"
#include "scan/scan.h"

namespace marbrook::scan {
namespace {

// The bytes at which EUC-JP text stops: those of any encoding, and LF.
constexpr bool IsEucJpStopByte(unsigned b) { return IsStopByte(b) || eucjp::IsLineEndByte(b); }

// The stops among 64 bytes from the masks of a block's bytes, one bit a
// byte: a LF just after a CR is part of that line end, as in UTF-8.
inline std::uint64_t EucJpBlockStops(std::uint64_t stops, std::uint64_t cr, std::uint64_t lf) {
  return stops | cr | (lf & ~(cr << 1));
}

// The first stop in [p, end), one byte at a time; end also where the last
// byte is a 0x8E whose code is still to be read.
inline const Byte* FindEucJpStopTail(const Byte* p, const Byte* end) {
  for (; p < end; ++p) {
    const unsigned b = *p;
    if (IsEucJpStopByte(b)) return p;
    if (b == eucjp::kKanaFirst) {
      if (end - p == 1) return end;
      if (eucjp::IsKanaCode(p[1])) return p;
    }
  }
  return end;
}

// The actions of the stop bytes, then those of the kana at 256 + code - 0xA1.
constexpr std::array<Action, 256 + 63> MakeEucJpActions() {
  std::array<Action, 256 + 63> t{};
  for (unsigned b = 0; b < 256; ++b) {
    if (!Escaped(b).empty()) SetAction(t, b, Escaped(b), kReplace);
  }
  SetAction(t, '\r', kLineBreak, kLineEnd);
  SetAction(t, '\n', kLineBreak, kBareLineEnd);
  SetAction(t, ':', ":", kColon);
  for (unsigned code = 0xA1; code <= 0xDF; ++code) SetAction(t, 256 + code - 0xA1, eucjp::FullWidth(code), kKana);
  return t;
}
constexpr std::array<Action, 256 + 63> kEucJpActions = MakeEucJpActions();
constexpr bool EveryEucJpStopHasAnAction() {
  for (unsigned b = 0; b < 256; ++b) {
    if (IsEucJpStopByte(b) != (kEucJpActions[b].length != 0)) return false;
  }
  return kEucJpActions[eucjp::kKanaFirst].length == 0;
}
static_assert(EveryEucJpStopHasAnAction());

// Where a kernel has no cheap way to find the colons, every stop may be one.
template <std::uint64_t (*Classify)(const Byte*), UrlEndFn UrlEndOf,
          std::uint64_t (*ColonsOf)(const Byte*) = nullptr>
struct EucJpText {
  // The classifier reads the kana's code after the block.
  static constexpr std::ptrdiff_t kLookahead = 1;
  static constexpr std::size_t kKanaTail = 1;
  static constexpr std::size_t kLongestAction = LongestAction(kEucJpActions);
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
  static const Byte* StopTail(const Byte* p, const Byte* end, bool) { return FindEucJpStopTail(p, end); }
  static const Byte* Unfinished(const Byte* p, const Byte* end) {
    return end - p >= 1 && end[-1] == eucjp::kKanaFirst ? end - 1 : end;
  }
  static const Action& ActionAt(const Byte* s) {
    return kEucJpActions[*s == eucjp::kKanaFirst ? 256 + s[1] - 0xA1 : *s];
  }
  static bool EndsLine(const Action& action) { return action.kind == kLineEnd || action.kind == kBareLineEnd; }
  static std::size_t Length(const Action& action, const Byte* s) {
    return 1 + static_cast<std::size_t>(action.kind == kKana) +
           static_cast<std::size_t>((action.kind == kLineEnd) & (s[1] == '\n'));
  }
  static bool IsLead(Byte) { return false; }
  static const Byte* UrlEnd(const Byte* p, const Byte* end) { return UrlEndOf(p, end); }
};

}  // namespace
}  // namespace marbrook::scan
