#pragma once

// EUC-JP as generic/multibyte_text.h takes it: a kana is 0x8E and its code.

#include <cstddef>
#include <iterator>
#include <string_view>

#include "scan/eucjp/rules.h"
#include "scan/readers/multibyte.h"
#include "scan/scan.h"

namespace marbrook::scan {
namespace {

struct EucJpRules {
  static constexpr unsigned kKanaFirst = eucjp::kKanaFirst;
  static constexpr std::size_t kKanaTail = 1;
  static constexpr std::size_t kKanaCount = std::size(eucjp::kFullWidth);
  static bool IsKana(const Byte* s) { return eucjp::IsKana(s[0], s[1]); }
  static std::size_t KanaSlot(const Byte* s) { return s[1] - 0xA1u; }
  static constexpr std::string_view FullWidthOfSlot(std::size_t slot) {
    return {eucjp::kFullWidth[slot].data(), eucjp::kFullWidth[slot].size()};
  }
};
static_assert(eucjp::IsKanaCode(0xA1) && eucjp::IsKanaCode(0xDF) && !eucjp::IsKanaCode(0xE0));

template <class V>
using EucJpText = MultiByteText<EucJpRules, V>;

}  // namespace
}  // namespace marbrook::scan
