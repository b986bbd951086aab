#pragma once

// The reader that EUC-JP and UTF-8 share, for a family's vector. In both an
// ASCII byte is always a character of its own, so no parity is carried; a
// line ends at CR LF, at CR or at LF alone; and a half-width katakana is its
// first byte and `Rules::kKanaTail` more, which no other character's bytes
// hold. A page in the text's own encoding stops at every such first byte,
// which text has few of but in its kana, and the stop tells whether a kana
// follows; a UTF-8 page decodes the kana with the rest of their run.
//
// What `Rules` (eucjp.h, utf8.h beside this) supply:
//   kKanaFirst, kKanaTail  the kana's first byte and how many follow it
//   IsKana(s)              whether the first byte at s begins a kana
//   KanaSlot(s)            the kana at s, from 0 (U+FF61)
//   FullWidthOfSlot(slot)  its full-width form in the text's encoding
//   kKanaCount
//   Decode                 the decoder a UTF-8 page writes runs with

#include <array>
#include <cstddef>
#include <cstdint>

#include "scan/generic/actions.h"
#include "scan/generic/byte_set.h"
#include "scan/generic/classify.h"
#include "scan/generic/rules.h"
#include "scan/generic/utf8_forms.h"
#include "scan/scan.h"

namespace marbrook::scan {
namespace {

// The actions of the stop bytes, then those of the kana at 256 + its slot,
// then that of a first byte that begins none, which stays as it is.
template <class Rules>
constexpr std::size_t kNoKana = 256 + Rules::kKanaCount;
template <class Rules, class Page>
constexpr std::array<Action, kNoKana<Rules> + 1> MakeMultiByteActions() {
  std::array<Action, kNoKana<Rules> + 1> t{};
  for (unsigned b = 0; b < 256; ++b) {
    if (!Escaped(b).empty()) SetAction(t, b, Escaped(b), kReplace);
  }
  SetAction(t, '\r', kLineBreak, kLineEnd);
  SetAction(t, '\n', kLineBreak, kBareLineEnd);
  SetAction(t, ':', ":", kColon);
  for (unsigned slot = 0; slot < Rules::kKanaCount; ++slot) {
    SetAction(t, 256 + slot, Page::KanaText(Rules::FullWidthOfSlot(slot), slot), kReplace, 1 + Rules::kKanaTail);
  }
  const char first[] = {static_cast<char>(Rules::kKanaFirst)};
  SetAction(t, kNoKana<Rules>, std::string_view(first, 1), kReplace);
  return t;
}
template <class Rules, class Page>
constexpr std::array<Action, kNoKana<Rules> + 1> CheckedMultiByteActions() {
  constexpr std::array<Action, kNoKana<Rules> + 1> t = MakeMultiByteActions<Rules, Page>();
  static_assert(OnlyCrEndsWithItsLf(t));
  return t;
}

template <class Rules, class V>
struct MultiByteReader {
  using Vector = V;
  using State = Nothing;
  static constexpr bool kStateful = false;
  using Carry = Nothing;
  static constexpr std::ptrdiff_t kLookahead = Rules::kKanaTail;

  template <class Page>
  static constexpr auto kActions = CheckedMultiByteActions<Rules, Page>();
  template <class Page>
  static constexpr std::size_t kLongestAction = LongestAction(kActions<Page>);
  template <class Page>
  static constexpr bool kOneByteStops = EveryStopTakesOneByte(kActions<Page>);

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
  // `kKana`: the kana's first bytes are stops too.
  template <bool kKana>
  static Masks Classify(const Byte* p, Carry&) {
    return ForEachVector<V, Masks>(p, [](const Byte*, V v) {
      V stops = v.template AnyOf<kStops>();
      if constexpr (kKana) stops = stops | (v == Rules::kKanaFirst);
      return typename Masks::Tests{stops, v == '\r', v == '\n'};
    });
  }
  // A LF just after a CR is part of that line end. A CR at the end of one
  // block takes its LF at the start of the next along, so that LF is never
  // where a scan resumes.
  static std::uint64_t Stops(const Masks& m, State) { return m.stops | (m.lf & ~(m.cr << 1)); }
  static Carry CarryAt(const Masks&, Carry, std::size_t) { return {}; }
  static bool IsSecondByte(const Byte*, const Byte*, Carry) { return false; }

  template <class Page>
  static const Action& ActionAt(const Byte* s, State) {
    // Where the kana are no stops, their first byte is none either.
    if (Page::kDecodes || *s != Rules::kKanaFirst) return kActions<Page>[*s];
    return kActions<Page>[Rules::IsKana(s) ? 256 + Rules::KanaSlot(s) : kNoKana<Rules>];
  }
  // Whether the bytes up to `at`, from `from` on, end with a line end.
  static bool EndsLine(const Byte*, const Byte* at) { return at[-1] == '\r' || at[-1] == '\n'; }

  static Written Decode(State, char* to, const Byte* p, std::size_t n, bool whole, std::uint64_t& replaced) {
    return Rules::Decode(to, p, n, whole, replaced);
  }
};

}  // namespace
}  // namespace marbrook::scan
