#pragma once

// The reader of CP932 (Shift_JIS) text, for a family's classifier and
// vector: which bytes of a block are stops, the lead-byte parity that tells
// a second byte from a character of its own, and the decoder that a UTF-8
// page writes its runs with.
//
// A byte of the kana range 0xA1-0xDF may also be the second byte of a
// character of two, which no stop is: the parity settles it for a whole
// block at once (cp932_parity.h). A page in the text's own encoding stops
// at every kana, to widen it; a UTF-8 page decodes the kana with the run
// they stand in, and stops only at its markup.

#include <array>
#include <cstddef>
#include <cstdint>

#include "scan/cp932/rules.h"
#include "scan/generic/actions.h"
#include "scan/generic/classify.h"
#include "scan/generic/rules.h"
#include "scan/generic/utf8_forms.h"
#include "scan/readers/cp932_parity.h"
#include "scan/scan.h"

namespace marbrook::scan {
namespace {

constexpr std::array<bool, 256> MakeLeadTable() {
  std::array<bool, 256> t{};
  for (unsigned b = 0; b < 256; ++b) t[b] = cp932::IsLeadByte(b);
  return t;
}
constexpr std::array<bool, 256> kLead = MakeLeadTable();

// What each stop becomes, the kana in the page's form of their full-width
// character (Page::KanaText).
template <class Page>
constexpr std::array<Action, 256> MakeCp932Actions() {
  std::array<Action, 256> t{};
  for (unsigned b = 0; b < 256; ++b) {
    if (!Escaped(b).empty()) SetAction(t, b, Escaped(b), kReplace);
    if (cp932::IsKanaByte(b)) SetAction(t, b, Page::KanaText(cp932::FullWidth(b), b - 0xA1), kReplace);
  }
  SetAction(t, '\r', kLineBreak, kLineEnd);
  SetAction(t, '\n', kLineBreak, kBareLineEnd);
  SetAction(t, ':', ":", kColon);
  return t;
}
// Every stop the classifier reports has its action, and no other byte.
constexpr bool EveryStopHasAnAction(const std::array<Action, 256>& t) {
  for (unsigned b = 0; b < 256; ++b) {
    if ((IsCp932StopByte(b) || cp932::IsKanaByte(b)) != (t[b].length != 0)) return false;
  }
  return true;
}
template <class Page>
constexpr std::array<Action, 256> CheckedCp932Actions() {
  constexpr std::array<Action, 256> t = MakeCp932Actions<Page>();
  static_assert(OnlyCrEndsWithItsLf(t) && EveryStopHasAnAction(t));
  return t;
}

// A character's pointer in index jis0208 from its lead and trail bytes, by
// the standard.
constexpr unsigned ShiftJisPointer(unsigned lead, unsigned trail) {
  return (lead - (lead < 0xA0 ? 0x81 : 0xC1)) * 188 + trail - (trail < 0x7F ? 0x40 : 0x41);
}

// Index jis0208 by pointer as Shift_JIS reads it, every pointer a lead and
// a trail give (up to FC FC): the user-defined area (pointers 8836 to 10715)
// in the Private Use Area, U+FFFD where the index has none, and U+FFFD past
// the pointers too (see DecodePairs); with each lead's and trail's half of
// the pointer.
inline constexpr std::size_t kShiftJisPointers = 60 * 188;
constexpr std::array<std::uint32_t, 2 * kShiftJisPointers + 1> MakeShiftJisForms() {
  std::array<std::uint32_t, 2 * kShiftJisPointers + 1> t{};
  for (std::size_t p = 0; p < t.size(); ++p) {
    t[p] = p >= kShiftJisPointers            ? kReplacementPacked
           : p >= 8836 && p <= 10715         ? Utf8Packed(static_cast<char32_t>(0xE000 - 8836 + p))
           : p < std::size(tables::kJis0208) ? PageForm(tables::kJis0208[p])
                                             : kReplacementPacked;
  }
  return t;
}
inline constexpr PairForms<2 * kShiftJisPointers + 1> kShiftJisPairs = {
    MakeHalves(cp932::IsLeadByte, [](unsigned b) { return ShiftJisPointer(b, 0x40); }, kShiftJisPointers),
    MakeHalves(cp932::IsTrailByte, [](unsigned b) { return ShiftJisPointer(0x81, b); }, kShiftJisPointers),
    MakeShiftJisForms()};
static_assert(ShiftJisPointer(0xFC, 0xFC) < std::size(kShiftJisPairs.forms));
static_assert(kShiftJisPairs.first[0xE0] + kShiftJisPairs.second[0x80] == ShiftJisPointer(0xE0, 0x80));
static_assert(2 * kShiftJisPointers < std::size(kShiftJisPairs.forms));

template <Block (*ClassifyBlock)(const Byte*), class V>
struct Cp932Reader {
  using Vector = V;
  using State = Nothing;
  static constexpr bool kStateful = false;
  // Whether an odd run of lead bytes ends just before the block: its first
  // byte is then a second byte.
  using Carry = bool;
  static constexpr std::ptrdiff_t kLookahead = 0;

  template <class Page>
  static constexpr std::array<Action, 256> kActions = CheckedCp932Actions<Page>();
  template <class Page>
  static constexpr std::size_t kLongestAction = LongestAction(kActions<Page>);
  template <class Page>
  static constexpr bool kOneByteStops = EveryStopTakesOneByte(kActions<Page>);

  // The stops, and the second bytes of characters of two.
  struct Masks {
    std::uint64_t stops, seconds;
  };
  // `kKana`: the kana are stops too, but those that are second bytes.
  template <bool kKana>
  static Masks Classify(const Byte* p, bool& odd) {
    const Block b = ClassifyBlock(p);
    if constexpr (!kKana) {
      const std::uint64_t carried = odd ? 1 : 0;
      const std::uint64_t seconds = b.high == 0 ? carried : SecondBytes(b.lead, odd);
      if (b.high == 0) odd = false;
      return {b.candidates & ~b.high, seconds};
    }
    // ASCII only, as much text is: no lead byte, no kana.
    if (b.high == 0) {
      const Masks m{b.candidates, odd ? 1u : 0u};
      odd = false;
      return m;
    }
    // A kana byte that is a second byte is no stop; a special byte there
    // (never 0x80 or above) follows a lead that stands alone.
    const std::uint64_t seconds = SecondBytes(b.lead, odd);
    return {b.candidates & ~(kKana ? seconds & b.high : b.high), seconds};
  }
  static std::uint64_t Stops(const Masks& m, State) { return m.stops; }
  // Whether byte n of a block is a second byte.
  static bool CarryAt(const Masks& m, bool, std::size_t n) { return (m.seconds >> n & 1) != 0; }
  // Whether the byte at `at` is a second byte: the lead bytes just before
  // it, back to `from`, and the run carried in from before it (`odd`) are
  // odd in number.
  static bool IsSecondByte(const Byte* at, const Byte* from, bool odd) {
    const Byte* r = at;
    while (r > from && kLead[r[-1]]) --r;
    const bool here = ((at - r) & 1) != 0;
    return r == from ? here != odd : here;
  }

  template <class Page>
  static const Action& ActionAt(const Byte* s, State) {
    return kActions<Page>[*s];
  }
  // Whether the bytes up to `at` end with a line end (no second byte is
  // a CR or a LF).
  static bool EndsLine(const Byte*, const Byte* at) { return cp932::IsLineEndByte(at[-1]); }

  // Decodes the n bytes at p onto a UTF-8 page, as the WHATWG Encoding
  // Standard's Shift_JIS decoder decodes them, the kana widened. `whole`:
  // nothing of them goes on past their end; else a lead byte at their end
  // waits for its trail.
  static Written Decode(State, char* to, const Byte* p, std::size_t n, bool whole, std::uint64_t& replaced) {
    const Byte* const start = p;
    const Byte* const end = p + n;
    while (p < end) {
      const unsigned b = *p;
      if (b < 0x80) {
        CopyAscii(p, end, to);
        continue;
      }
      if (cp932::IsKanaByte(b)) {
        to = PutPacked(to, kWidened[b - 0xA1]);
        ++p;
      } else if (cp932::IsLeadByte(b)) {
        DecodePairs(p, end, to, kShiftJisPairs);
        if (p == end || !cp932::IsLeadByte(*p)) continue;
        if (end - p == 1 && !whole) break;
        const unsigned trail = end - p > 1 ? p[1] : 0;
        const std::uint32_t form =
            cp932::IsTrailByte(trail) ? kShiftJisPairs.forms[ShiftJisPointer(*p, trail)] : kReplacementPacked;
        to = PutPacked(to, form);
        // A byte that makes no character with the lead is read again where
        // it is ASCII.
        p += IsReplacement(form) && trail < 0x80 ? 1 : 2;
        replaced += IsReplacement(form);
      } else if (b == 0x80) {
        to = PutPacked(to, Utf8Packed(0x80));
        ++p;
      } else {
        to = PutPacked(to, kReplacementPacked);
        ++replaced;
        ++p;
      }
    }
    return {to, static_cast<std::size_t>(p - start)};
  }
};

}  // namespace
}  // namespace marbrook::scan
