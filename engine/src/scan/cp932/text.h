#pragma once

// CP932 as the block loop sees it (the traits that generic/body_scan.h
// asks of an encoding), for a kernel's classifier and vector.

#include <array>
#include <cstddef>
#include <cstdint>

#include "scan/cp932/blocks.h"
#include "scan/cp932/rules.h"
#include "scan/generic/actions.h"
#include "scan/generic/classify.h"
#include "scan/generic/rules.h"
#include "scan/generic/stateless_text.h"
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
  SetAction(t, '\n', kLineBreak, kBareLineEnd);
  SetAction(t, ':', ":", kColon);
  return t;
}
constexpr std::array<Action, 256> kCp932Actions = MakeCp932Actions();
static_assert(OnlyCrEndsWithItsLf(kCp932Actions));
// Every stop the scan reports has its action.
constexpr bool EveryStopHasAnAction() {
  for (unsigned b = 0; b < 256; ++b) {
    if ((IsCp932StopByte(b) || cp932::IsKanaByte(b)) != (kCp932Actions[b].length != 0)) return false;
  }
  return true;
}
static_assert(EveryStopHasAnAction());

template <Block (*ClassifyBlock)(const Byte*), class V>
struct Cp932Text : StatelessText {
  // Whether an odd run of lead bytes ends just before the block.
  using Carry = bool;
  static constexpr std::ptrdiff_t kLookahead = 0;
  static constexpr std::size_t kLongestAction = LongestAction(kCp932Actions);
  static constexpr bool kOneByteStops = EveryStopTakesOneByte(kCp932Actions);

  // The stops, and the second bytes of characters of two.
  struct Masks {
    std::uint64_t stops, seconds;
  };
  static Masks Classify(const Byte* p, bool& odd) {
    const Block b = ClassifyBlock(p);
    // ASCII only, as much text is: no lead byte, no kana.
    if (b.high == 0) {
      const Masks m{b.candidates, odd ? 1u : 0u};
      odd = false;
      return m;
    }
    // A kana byte that is a second byte is no stop; a special byte there
    // (never 0x80 or above) follows a lead that stands alone.
    const std::uint64_t seconds = SecondBytes(b.lead, odd);
    return {b.candidates & ~(seconds & b.high), seconds};
  }
  static std::uint64_t Stops(const Masks& m, const auto&) { return m.stops; }
  // Whether byte n of a block is a second byte.
  static bool CarryAt(const Masks& m, bool, std::size_t n) { return (m.seconds >> n & 1) != 0; }
  static bool CarryBefore(const Byte* at, const Byte* from, bool odd) { return OddLeadRunBefore(at, from, odd); }
  // Whether the lead bytes just before `at`, back to `from`, and the run
  // carried in from before it (`odd`) are odd in number.
  static bool OddLeadRunBefore(const Byte* at, const Byte* from, bool odd) {
    const Byte* r = at;
    while (r > from && kLead[r[-1]]) --r;
    const bool here = ((at - r) & 1) != 0;
    return r == from ? here != odd : here;
  }

  static const Action& ActionAt(const Byte* s, const auto&) { return kCp932Actions[*s]; }
  // Whether the bytes up to `at` end with a line end (no second byte is
  // a CR or a LF).
  static bool EndsLine(const Byte*, const Byte* at) { return cp932::IsLineEndByte(at[-1]); }
  static UrlRun UrlRunFrom(const Byte* p, const Byte* end) { return scan::UrlRunFrom<V>(p, end); }
};

}  // namespace
}  // namespace marbrook::scan
