#pragma once

// CP932 text on a UTF-8 page: the block loop stops at the page's markup only
// ("<", ">", "&", ":", CR), and the runs between are decoded as the WHATWG
// Encoding Standard's Shift_JIS decoder decodes them, as browsers do, the
// half-width katakana widened on the way.

#include <array>
#include <cstddef>
#include <cstdint>

#include "scan/readers/cp932_parity.h"
#include "scan/cp932/rules.h"
#include "scan/readers/cp932.h"
#include "scan/generic/utf8_forms.h"
#include "scan/scan.h"

namespace marbrook::scan {
namespace {

// A trail byte's offset and a lead byte's, by the standard.
constexpr unsigned ShiftJisPointer(unsigned lead, unsigned trail) {
  return (lead - (lead < 0xA0 ? 0x81 : 0xC1)) * 188 + trail - (trail < 0x7F ? 0x40 : 0x41);
}
constexpr bool IsShiftJisTrail(unsigned b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }
static_assert(ShiftJisPointer(0xFC, 0xFC) < std::size(kShiftJisForms));

inline constexpr Halves kLeadHalves =
    MakeHalves(cp932::IsLeadByte, [](unsigned b) { return ShiftJisPointer(b, 0x40); }, kShiftJisPointers);
inline constexpr Halves kTrailHalves =
    MakeHalves(IsShiftJisTrail, [](unsigned b) { return ShiftJisPointer(0x81, b); }, kShiftJisPointers);
static_assert(kLeadHalves[0xE0] + kTrailHalves[0x80] == ShiftJisPointer(0xE0, 0x80));
static_assert(2 * kShiftJisPointers < std::size(kShiftJisForms));

// What the page is written in, and how often a byte did not decode.
struct TranscodingState {
  std::uint64_t replaced = 0;
};

template <Block (*ClassifyBlock)(const Byte*), class V>
struct Cp932ToUtf8Text : Cp932Text<ClassifyBlock, V> {
  using State = TranscodingState;
  static constexpr bool kTranscodes = true;
  static std::uint64_t Replaced(const State& s) { return s.replaced; }

  using typename Cp932Text<ClassifyBlock, V>::Masks;
  // Only the markup stops: the kana are decoded with the rest. The lead-run
  // parity is still carried, for the letters of a scheme.
  static Masks Classify(const Byte* p, bool& odd) {
    const Block b = ClassifyBlock(p);
    const std::uint64_t carried = odd ? 1 : 0;
    const std::uint64_t seconds = b.high == 0 ? carried : SecondBytes(b.lead, odd);
    if (b.high == 0) odd = false;
    return {b.candidates & ~b.high, seconds};
  }

  struct Written {
    char* to;
    std::size_t taken;
  };
  // Decodes the n bytes at p onto the page. `whole`: nothing of them goes on
  // past their end; else a lead byte at their end waits for its trail.
  static Written Decode(State& s, char* to, const Byte* p, std::size_t n, bool whole) {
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
        DecodePairs(p, end, to, kLeadHalves, kTrailHalves, kShiftJisForms);
        if (p == end || !cp932::IsLeadByte(*p)) continue;
        if (end - p == 1 && !whole) break;
        const unsigned trail = end - p > 1 ? p[1] : 0;
        const std::uint32_t form = IsShiftJisTrail(trail) ? kShiftJisForms[ShiftJisPointer(*p, trail)] : kReplacementPacked;
        to = PutPacked(to, form);
        // A byte that makes no character with the lead is read again where
        // it is ASCII.
        p += IsReplacement(form) && trail < 0x80 ? 1 : 2;
        s.replaced += IsReplacement(form);
      } else if (b == 0x80) {
        to = PutPacked(to, Utf8Packed(0x80));
        ++p;
      } else {
        to = PutPacked(to, kReplacementPacked);
        ++s.replaced;
        ++p;
      }
    }
    return {to, static_cast<std::size_t>(p - start)};
  }
};

}  // namespace
}  // namespace marbrook::scan
