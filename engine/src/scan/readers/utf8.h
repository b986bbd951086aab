#pragma once

// The reader of UTF-8 text: the reader EUC-JP and UTF-8 share
// (multibyte.h), with a kana that is EF BD A1 to EF BD BF or EF BE 80 to
// EF BE 9F. Its page is UTF-8 whatever is asked, so it has no decoder.

#include <cstddef>
#include <iterator>
#include <string_view>

#include "scan/readers/multibyte.h"
#include "scan/scan.h"
#include "scan/utf8/rules.h"

namespace marbrook::scan {
namespace {

struct Utf8Rules {
  static constexpr unsigned kKanaFirst = utf8::kKanaFirst;
  static constexpr std::size_t kKanaTail = 2;
  static constexpr std::size_t kKanaCount = std::size(utf8::kFullWidth);
  static bool IsKana(const Byte* s) { return utf8::IsKana(s[0], s[1], s[2]); }
  static std::size_t KanaSlot(const Byte* s) { return utf8::KanaIndex(s[1], s[2]); }
  static constexpr std::string_view FullWidthOfSlot(std::size_t slot) {
    return {utf8::kFullWidth[slot].data(), utf8::kFullWidth[slot].size()};
  }
};
static_assert(utf8::IsKana(0xEF, 0xBD, 0xA1) && utf8::IsKana(0xEF, 0xBE, 0x9F) && !utf8::IsKana(0xEF, 0xBE, 0xA0));

template <class V>
using Utf8Reader = MultiByteReader<Utf8Rules, V>;

}  // namespace
}  // namespace marbrook::scan
