#pragma once

// EUC-JP and UTF-8 as the block loop sees them (the traits that
// generic/body_scan.h asks of an encoding), for a kernel's vector: an ASCII
// byte is always a character of its own, so no parity is carried; a line
// ends at CR LF, at CR or at LF alone; a half-width katakana is its first
// byte and `Rules::kKanaTail` more. The classifier stops at every first
// byte, which text has few of but in its kana, and the stop tells the rest.
//
// What `Rules` (eucjp/scan.h, utf8/scan.h) supply:
//   kKanaFirst, kKanaTail  the kana's first byte (0x100 for none) and how
//                          many follow it
//   IsKana(s)              whether the first byte at s begins a kana
//   KanaSlot(s)            the kana at s, from 0
//   FullWidth(s)           its full-width form
//   kKanaCount

#include <array>
#include <cstddef>
#include <cstdint>

#include "scan/generic/actions.h"
#include "scan/generic/byte_set.h"
#include "scan/generic/classify.h"
#include "scan/generic/rules.h"
#include "scan/generic/stateless_text.h"
#include "scan/scan.h"

namespace marbrook::scan {
namespace {

// The actions of the stop bytes, then those of the kana at 256 + its slot,
// then that of a first byte that begins none, which stays as it is.
template <class Rules>
constexpr std::size_t kNoKana = 256 + Rules::kKanaCount;
template <class Rules>
constexpr std::array<Action, kNoKana<Rules> + 1> MakeMultiByteActions() {
  std::array<Action, kNoKana<Rules> + 1> t{};
  for (unsigned b = 0; b < 256; ++b) {
    if (!Escaped(b).empty()) SetAction(t, b, Escaped(b), kReplace);
  }
  SetAction(t, '\r', kLineBreak, kLineEnd);
  SetAction(t, '\n', kLineBreak, kBareLineEnd);
  SetAction(t, ':', ":", kColon);
  for (unsigned slot = 0; slot < Rules::kKanaCount; ++slot) {
    SetAction(t, 256 + slot, Rules::FullWidthOfSlot(slot), kReplace, 1 + Rules::kKanaTail);
  }
  const char first[] = {static_cast<char>(Rules::kKanaFirst)};
  SetAction(t, kNoKana<Rules>, std::string_view(first, 1), kReplace);
  return t;
}

template <class Rules, class V>
struct MultiByteText : StatelessText {
  using Carry = Nothing;
  static constexpr std::ptrdiff_t kLookahead = Rules::kKanaTail;
  static constexpr std::array<Action, kNoKana<Rules> + 1> kActions = MakeMultiByteActions<Rules>();
  static_assert(OnlyCrEndsWithItsLf(kActions));
  static constexpr std::size_t kLongestAction = LongestAction(kActions);

  struct Masks {
    std::uint64_t stops = 0, cr = 0, lf = 0;
    struct Tests {
      V stops, cr, lf;
    };
    void Add(const Tests& t, unsigned k) {
      stops |= std::uint64_t{t.stops.Bits()} << k;
      cr |= std::uint64_t{t.cr.Bits()} << k;
      lf |= std::uint64_t{t.lf.Bits()} << k;
    }
  };

  static constexpr ByteSet kStops = ByteSet::Of(IsStopByte);
  static Masks Classify(const Byte* p, Carry&) {
    return ForEachVector<V, Masks>(p, [](const Byte*, V v) {
      V stops = v.template AnyOf<kStops>();
      if constexpr (Rules::kKanaFirst < 256) stops = stops | (v == Rules::kKanaFirst);
      return typename Masks::Tests{stops, v == '\r', v == '\n'};
    });
  }
  // A LF just after a CR is part of that line end. A CR at the end of one
  // block takes its LF at the start of the next along, so that LF is never
  // where a scan resumes.
  static std::uint64_t Stops(const Masks& m, const auto&) { return m.stops | (m.lf & ~(m.cr << 1)); }
  static Carry CarryAt(const Masks&, Carry, std::size_t) { return {}; }
  static Carry CarryBefore(const Byte*, const Byte*, Carry) { return {}; }
  static bool OddLeadRunBefore(const Byte*, const Byte*, Carry) { return false; }

  static const Action& ActionAt(const Byte* s, const auto&) {
    if (*s != Rules::kKanaFirst) return kActions[*s];
    return kActions[Rules::IsKana(s) ? 256 + Rules::KanaSlot(s) : kNoKana<Rules>];
  }
  // Whether the bytes up to `at`, from `from` on, end with a line end.
  static bool EndsLine(const Byte*, const Byte* at) { return at[-1] == '\r' || at[-1] == '\n'; }
  static UrlRun UrlRunFrom(const Byte* p, const Byte* end) { return scan::UrlRunFrom<V>(p, end); }
};

}  // namespace
}  // namespace marbrook::scan
