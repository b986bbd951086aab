#pragma once

// EUC-JP text on a UTF-8 page: the block loop stops at the page's markup
// only ("<", ">", "&", ":", CR, LF), and the runs between are decoded as the
// WHATWG Encoding Standard's EUC-JP decoder decodes them, JIS X 0212 in its
// three bytes included, the half-width katakana widened on the way.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scan/cp932/to_utf8.h"
#include "scan/readers/multibyte.h"
#include "scan/generic/utf8_forms.h"
#include "scan/scan.h"

namespace marbrook::scan {
namespace {

// No kana among the stops: a first byte no byte has.
struct MarkupOnlyRules {
  static constexpr unsigned kKanaFirst = 0x100;
  static constexpr std::size_t kKanaTail = 0;
  static constexpr std::size_t kKanaCount = 0;
  static bool IsKana(const Byte*) { return false; }
  static std::size_t KanaSlot(const Byte*) { return 0; }
  static constexpr std::string_view FullWidthOfSlot(std::size_t) { return {}; }
};

template <class V>
struct EucJpToUtf8Text : MultiByteText<MarkupOnlyRules, V> {
  using State = TranscodingState;
  static constexpr bool kTranscodes = true;
  static std::uint64_t Replaced(const State& s) { return s.replaced; }

  struct Written {
    char* to;
    std::size_t taken;
  };
  static constexpr bool IsPairByte(unsigned b) { return b >= 0xA1 && b <= 0xFE; }
  static constexpr Halves kRowHalves = MakeHalves(IsPairByte, [](unsigned b) { return (b - 0xA1) * 94; }, kRowPointers);
  static constexpr Halves kCellHalves = MakeHalves(IsPairByte, [](unsigned b) { return b - 0xA1; }, kRowPointers);
  static_assert(2 * kRowPointers < std::size(kJis0208Forms));

  // Decodes the n bytes at p onto the page. `whole`: nothing of them goes on
  // past their end; else the first bytes of a character at their end wait
  // for the rest.
  static Written Decode(State& s, char* to, const Byte* p, std::size_t n, bool whole) {
    const Byte* const start = p;
    const Byte* const end = p + n;
    // The byte at i of what is left, a zero past the end (no byte of a
    // character, and ASCII, so that an error there takes nothing more).
    const auto at = [&](std::size_t i) -> unsigned { return p + i < end ? p[i] : 0; };
    while (p < end) {
      const unsigned b = *p;
      if (b < 0x80) {
        CopyAscii(p, end, to);
        continue;
      }
      // Pairs that decode, one after another, as Japanese text runs; the
      // first that does not is taken as any character below.
      if (const Byte* const first = p; IsPairByte(b)) {
        DecodePairs(p, end, to, kRowHalves, kCellHalves, kJis0208Forms);
        if (p != first) continue;
      }
      // How many bytes the character needs, and whether they are here.
      const std::size_t needs = b == 0x8F ? 3 : b == 0x8E || IsPairByte(b) ? 2 : 1;
      if (!whole && static_cast<std::size_t>(end - p) < needs) {
        // Where its bytes so far are its own, the rest may follow.
        if (needs == 2 || end - p == 1 || IsPairByte(p[1])) break;
      }
      std::uint32_t form = kReplacementPacked;
      std::size_t taken = 1;
      if (b == 0x8E) {
        const unsigned code = at(1);
        if (code >= 0xA1 && code <= 0xDF) {
          form = kWidened[code - 0xA1];
          taken = 2;
        } else {
          taken = code < 0x80 ? 1 : 2;
        }
      } else if (b == 0x8F) {
        const unsigned first = at(1), second = at(2);
        if (!IsPairByte(first)) {
          taken = first < 0x80 ? 1 : 2;
        } else if (IsPairByte(second)) {
          form = kJis0212Forms[(first - 0xA1) * 94 + second - 0xA1];
          taken = IsReplacement(form) && second < 0x80 ? 2 : 3;
        } else {
          taken = second < 0x80 ? 2 : 3;
        }
      } else if (IsPairByte(b)) {
        const unsigned second = at(1);
        if (IsPairByte(second)) {
          form = kJis0208Forms[(b - 0xA1) * 94 + second - 0xA1];
          taken = 2;
        } else {
          taken = second < 0x80 ? 1 : 2;
        }
      }
      to = PutPacked(to, form);
      s.replaced += IsReplacement(form);
      p += taken;
    }
    return {to, static_cast<std::size_t>(p - start)};
  }
};

}  // namespace
}  // namespace marbrook::scan
