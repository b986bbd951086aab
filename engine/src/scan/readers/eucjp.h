#pragma once

// The reader of EUC-JP text: the reader EUC-JP and UTF-8 share
// (multibyte.h), with a kana that is 0x8E and its code, and the decoder of
// the WHATWG Encoding Standard's EUC-JP, JIS X 0212 in its three bytes
// included, for a UTF-8 page.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "scan/eucjp/rules.h"
#include "scan/generic/utf8_forms.h"
#include "scan/readers/multibyte.h"
#include "scan/scan.h"

namespace marbrook::scan {
namespace {

// Index jis0208 by pointer, with each pair byte's half of it.
inline constexpr PairForms<2 * kRowPointers + 1> kEucJpPairs = {
    MakeHalves(eucjp::IsPairByte, [](unsigned b) { return (b - 0xA1) * 94; }, kRowPointers),
    MakeHalves(eucjp::IsPairByte, [](unsigned b) { return b - 0xA1; }, kRowPointers),
    MakeForms<kRowPointers + 1>(tables::kJis0208)};
static_assert(2 * kRowPointers < std::size(kEucJpPairs.forms));

struct EucJpRules {
  static constexpr unsigned kKanaFirst = eucjp::kKanaFirst;
  static constexpr std::size_t kKanaTail = 1;
  static constexpr std::size_t kKanaCount = std::size(eucjp::kFullWidth);
  static bool IsKana(const Byte* s) { return eucjp::IsKana(s[0], s[1]); }
  static std::size_t KanaSlot(const Byte* s) { return s[1] - 0xA1u; }
  static constexpr std::string_view FullWidthOfSlot(std::size_t slot) {
    return {eucjp::kFullWidth[slot].data(), eucjp::kFullWidth[slot].size()};
  }

  // Decodes the n bytes at p onto a UTF-8 page. `whole`: nothing of them
  // goes on past their end; else the first bytes of a character at their
  // end wait for the rest.
  static Written Decode(char* to, const Byte* p, std::size_t n, bool whole, std::uint64_t& replaced) {
    using eucjp::IsPairByte;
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
        DecodePairs(p, end, to, kEucJpPairs);
        if (p != first) continue;
      }
      // How many bytes the character needs, and whether they are here.
      const std::size_t needs = b == eucjp::kSupplementFirst ? 3 : b == eucjp::kKanaFirst || IsPairByte(b) ? 2 : 1;
      if (!whole && static_cast<std::size_t>(end - p) < needs) {
        // Where its bytes so far are its own, the rest may follow.
        if (needs == 2 || end - p == 1 || IsPairByte(p[1])) break;
      }
      std::uint32_t form = kReplacementPacked;
      std::size_t taken = 1;
      if (b == eucjp::kKanaFirst) {
        const unsigned code = at(1);
        if (eucjp::IsKanaCode(code)) {
          form = kWidened[code - 0xA1];
          taken = 2;
        } else {
          taken = code < 0x80 ? 1 : 2;
        }
      } else if (b == eucjp::kSupplementFirst) {
        const unsigned first = at(1), second = at(2);
        if (!IsPairByte(first)) {
          taken = first < 0x80 ? 1 : 2;
        } else if (IsPairByte(second)) {
          form = kJis0212Forms[(first - 0xA1) * 94 + second - 0xA1];
          taken = 3;
        } else {
          taken = second < 0x80 ? 2 : 3;
        }
      } else if (IsPairByte(b)) {
        // A pair that makes no character (DecodePairs stopped before it), or
        // a first byte whose second is no pair's: that byte is read again
        // where it is ASCII.
        taken = at(1) < 0x80 ? 1 : 2;
      }
      to = PutPacked(to, form);
      replaced += IsReplacement(form);
      p += taken;
    }
    return {to, static_cast<std::size_t>(p - start)};
  }
};
static_assert(eucjp::IsKanaCode(0xA1) && eucjp::IsKanaCode(0xDF) && !eucjp::IsKanaCode(0xE0));

template <class V>
using EucJpReader = MultiByteReader<EucJpRules, V>;

}  // namespace
}  // namespace marbrook::scan
