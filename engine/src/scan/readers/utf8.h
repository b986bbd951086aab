#pragma once

// The reader of UTF-8 text: the reader EUC-JP and UTF-8 share
// (multibyte.h), with a kana that is EF BD A1 to EF BD BF or EF BE 80 to
// EF BE 9F. Its own page is UTF-8 already, and copies the bytes that make
// no character; a page in UTF-8 (--to utf-8) decodes it as the WHATWG
// Encoding Standard's UTF-8 decoder does, each bad place U+FFFD, as a
// browser shows it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "scan/generic/actions.h"
#include "scan/generic/utf8_forms.h"
#include "scan/readers/multibyte.h"
#include "scan/scan.h"
#include "scan/utf8/rules.h"

namespace marbrook::scan {
namespace {

// A lead byte's sequence: its length (0 for a byte that begins none) and
// the range of its second byte, which rules out overlong forms, surrogates
// and code points above U+10FFFF.
struct Utf8Lead {
  std::uint8_t length, low, high;
};
constexpr std::array<Utf8Lead, 256> MakeUtf8Leads() {
  std::array<Utf8Lead, 256> t{};
  for (unsigned b = 0xC2; b <= 0xDF; ++b) t[b] = {2, 0x80, 0xBF};
  for (unsigned b = 0xE0; b <= 0xEF; ++b) t[b] = {3, 0x80, 0xBF};
  for (unsigned b = 0xF0; b <= 0xF4; ++b) t[b] = {4, 0x80, 0xBF};
  t[0xE0].low = 0xA0;
  t[0xED].high = 0x9F;
  t[0xF0].low = 0x90;
  t[0xF4].high = 0x8F;
  return t;
}
inline constexpr auto kUtf8Leads = MakeUtf8Leads();
static_assert(kUtf8Leads[0xC1].length == 0 && kUtf8Leads[0xF5].length == 0 && kUtf8Leads[0xE0].low == 0xA0);

struct Utf8Rules {
  static constexpr unsigned kKanaFirst = utf8::kKanaFirst;
  static constexpr std::size_t kKanaTail = 2;
  static constexpr std::size_t kKanaCount = std::size(utf8::kFullWidth);
  static bool IsKana(const Byte* s) { return utf8::IsKana(s[0], s[1], s[2]); }
  static std::size_t KanaSlot(const Byte* s) { return utf8::KanaIndex(s[1], s[2]); }
  static constexpr std::string_view FullWidthOfSlot(std::size_t slot) {
    return {utf8::kFullWidth[slot].data(), utf8::kFullWidth[slot].size()};
  }

  // Decodes the n bytes at p onto a UTF-8 page: a well-formed sequence is
  // copied, a half-width katakana widened, and each bad place (a lead and
  // the bytes after it that fit it, or a byte alone) written as U+FFFD.
  // A sequence that the end of the n bytes cuts short is read on past it
  // and taken whole, so nothing waits for the next read: past a run before
  // a stop lies the stop, past a block's end the text (the last bytes of a
  // buffer, which the scan holds back, are always read), and past the
  // input's end zeros, none of them a continuation byte where the sequence
  // is cut. `whole` makes no difference here.
  static Written Decode(char* to, const Byte* p, std::size_t n, bool /*whole*/, std::uint64_t& replaced) {
    const Byte* const start = p;
    const Byte* const end = p + n;
    while (p < end) {
      const unsigned b = *p;
      if (b < 0x80) {
        CopyAscii(p, end, to);
        continue;
      }
      // Characters of three bytes, as Japanese text runs, copied a word at
      // a time: a lead that needs no look at its second byte (not E0, ED)
      // and begins no kana (not EF), and two continuation bytes.
      if (b >= 0xE1 && b <= 0xEE && b != 0xED) {
        const Byte* const from = p;
        for (std::uint32_t w; p < end; p += 3, to += 3) {
          std::memcpy(&w, p, 4);
          const unsigned first = w & 0xFF;
          if ((w & 0xC0C0F0u) != 0x8080E0u || first == 0xE0 || first == 0xED || first == 0xEF) break;
          std::memcpy(to, &w, 4);
        }
        if (p != from) continue;
      }
      const Utf8Lead lead = kUtf8Leads[b];
      // The bytes that fit the sequence, its lead counted.
      std::size_t fit = 1;
      if (lead.length != 0 && p[1] >= lead.low && p[1] <= lead.high) {
        fit = 2;
        while (fit < lead.length && p[fit] >= 0x80 && p[fit] <= 0xBF) ++fit;
      }
      if (fit == lead.length) {
        if (utf8::IsKana(b, p[1], p[2])) {
          to = PutPacked(to, kWidened[utf8::KanaIndex(p[1], p[2])]);
        } else {
          // Four bytes, which the input's padding and the page's room allow.
          std::memcpy(to, p, 4);
          to += fit;
        }
      } else {
        to = PutPacked(to, kReplacementPacked);
        ++replaced;
      }
      p += fit;
    }
    return {to, static_cast<std::size_t>(p - start)};
  }
};
static_assert(utf8::IsKana(0xEF, 0xBD, 0xA1) && utf8::IsKana(0xEF, 0xBE, 0x9F) && !utf8::IsKana(0xEF, 0xBE, 0xA0));

template <class V>
using Utf8Reader = MultiByteReader<Utf8Rules, V>;

}  // namespace
}  // namespace marbrook::scan
