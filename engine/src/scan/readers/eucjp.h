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

  // Decodes the n bytes at p onto a UTF-8 page. A character that the end
  // of the n bytes cuts short is read on past it and taken whole, so that
  // nothing waits for the next read, which a buffer of the least size
  // could never give while it waited: past a run before a stop lies the
  // stop, past a block's end the text (the last bytes of a buffer, which
  // the scan holds back, are always read), and past the input's end zeros,
  // all of them ASCII where they end a character. `whole` makes no
  // difference here.
  static Written Decode(char* to, const Byte* p, std::size_t n, bool /*whole*/, std::uint64_t& replaced) {
    using eucjp::IsPairByte;
    const Byte* const start = p;
    const Byte* const end = p + n;
    const auto at = [&](std::size_t i) -> unsigned { return p[i]; };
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
        // A pair that the end cuts (DecodePairs stopped before it), one that
        // makes no character, or a first byte whose second is no pair's:
        // that byte is read again where it is ASCII.
        const unsigned second = at(1);
        if (IsPairByte(second)) {
          form = kEucJpPairs.forms[(b - 0xA1) * 94 + second - 0xA1];
          taken = 2;
        } else {
          taken = second < 0x80 ? 1 : 2;
        }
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
