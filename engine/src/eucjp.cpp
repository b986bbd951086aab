#include "eucjp.h"

#include <cstddef>

namespace marbrook {

namespace {

constexpr bool IsPairByte(unsigned b) { return b >= 0xA1 && b <= 0xFE; }
// Half-width katakana in Shift_JIS; in EUC-JP the bytes of a pair too.
constexpr bool IsSjisKana(unsigned b) { return b >= 0xA1 && b <= 0xDF; }

}  // namespace

bool IsEucJpWindow(std::string_view window) {
  const auto at = [window](std::size_t i) { return static_cast<unsigned char>(window[i]); };
  // Pairs whose bytes are all Shift_JIS half-width katakana, by their row:
  // kana and punctuation (rows 1, 4, 5) against rows that Japanese text
  // hardly uses or JIS X 0208 leaves empty (rows 2, 3, 6 to 15).
  std::size_t pairs = 0, kana = 0, rare = 0;
  bool only_sjis_kana = true;
  for (std::size_t i = 0; i < window.size();) {
    const unsigned b = at(i);
    const std::size_t left = window.size() - i;
    if (b < 0x80) {
      ++i;
    } else if (IsPairByte(b)) {
      if (left >= 2 && !IsPairByte(at(i + 1))) return false;
      if (left >= 2) {
        only_sjis_kana = only_sjis_kana && IsSjisKana(b) && IsSjisKana(at(i + 1));
        ++pairs;
        kana += b == 0xA1 || b == 0xA4 || b == 0xA5;
        rare += b == 0xA2 || b == 0xA3 || (b >= 0xA6 && b <= 0xAF);
      }
      i += 2;
    } else if (b == 0x8E) {
      if (left >= 2 && !IsSjisKana(at(i + 1))) return false;
      only_sjis_kana = false;
      i += 2;
    } else if (b == 0x8F) {
      if ((left >= 2 && !IsPairByte(at(i + 1))) || (left >= 3 && !IsPairByte(at(i + 2)))) return false;
      only_sjis_kana = false;
      i += 3;
    } else {
      return false;
    }
  }
  // Japanese text is mostly kana; random half-width katakana read as pairs
  // are mostly kanji of every row.
  return !only_sjis_kana || (rare == 0 && 2 * kana >= pairs);
}

}  // namespace marbrook
