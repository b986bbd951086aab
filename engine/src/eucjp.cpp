#include "eucjp.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "tables/jis0208.h"

namespace marbrook {

JisKind KindOfJis(unsigned row, unsigned cell) {
  if ((row >= 9 && row <= 15) || row >= 85 || tables::kJis0208[(row - 1) * 94 + cell - 1] == 0) return JisKind::kEmpty;
  if (row == 1 || (row >= 3 && row <= 5) || (row >= 16 && row <= 47)) return JisKind::kCommon;
  return JisKind::kRare;
}

namespace {

constexpr bool IsPairByte(unsigned b) { return b >= 0xA1 && b <= 0xFE; }
// Half-width katakana in Shift_JIS; in EUC-JP the bytes of a pair too.
constexpr bool IsSjisKana(unsigned b) { return b >= 0xA1 && b <= 0xDF; }

// The half-width katakana that matter to their spelling, as Shift_JIS bytes.
constexpr unsigned kSmallA = 0xA7, kSmallYo = 0xAE, kSmallTsu = 0xAF, kLongMark = 0xB0, kN = 0xDD;
constexpr unsigned kSoundMark = 0xDE, kSemiSoundMark = 0xDF;
constexpr bool IsKanaPunctuation(unsigned b) { return b >= 0xA1 && b <= 0xA5; }  // ｡｢｣､･

// A half-width katakana of UTF-8 text (U+FF61 to U+FF9F, three bytes from
// `at`) as its Shift_JIS byte.
constexpr unsigned SjisKanaOf(std::string_view utf8, std::size_t at) {
  const unsigned code = (static_cast<unsigned char>(utf8[at]) & 0x0Fu) << 12 |
                        (static_cast<unsigned char>(utf8[at + 1]) & 0x3Fu) << 6 |
                        (static_cast<unsigned char>(utf8[at + 2]) & 0x3Fu);
  return 0xA1 + code - 0xFF61;
}

// Which kana each sound mark and small kana follows in katakana: the
// voiced and half-voiced syllables, the contracted ones (キャ, ジュ, ピョ),
// and those of the two tables of the Cabinet's notation of loanwords
// (外来語の表記, 1991: シェ, ティ, ファ, デュ; イェ, ウォ, クァ, トゥ, ヴァ,
// フュ), the voiced ones after their sound mark.
struct Followed {
  unsigned mark;
  std::string_view after;  // half-width katakana, in UTF-8
};
constexpr Followed kFollowed[] = {
    {kSoundMark, "ｳｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾊﾋﾌﾍﾎﾜｦ"},
    {kSemiSoundMark, "ﾊﾋﾌﾍﾎ"},
    {0xA7, "ｸﾂﾌﾞ"},        // ｧ: クァ ツァ ファ グァ ヴァ
    {0xA8, "ｳｸﾂﾃﾌﾞ"},      // ｨ: ウィ クィ ツィ ティ フィ ディ ヴィ
    {0xA9, "ﾄﾞ"},          // ｩ: トゥ ドゥ
    {0xAA, "ｲｳｸｼﾁﾂﾌﾞ"},    // ｪ: イェ ウェ クェ シェ チェ ツェ フェ ジェ ヴェ
    {0xAB, "ｳｸﾂﾌﾞ"},       // ｫ: ウォ クォ ツォ フォ ヴォ
    {0xAC, "ｷｼﾁﾆﾋﾐﾘﾞﾟ"},   // ｬ: キャ ... リャ ギャ ピャ
    {0xAD, "ｷｼﾁﾆﾋﾐﾘﾃﾌﾞﾟ"},  // ｭ: キュ ... テュ フュ デュ ヴュ
    {0xAE, "ｷｼﾁﾆﾋﾐﾘﾞﾟ"},   // ｮ: キョ ... リョ ギョ ピョ
};

// For each byte, a bit for each mark of kFollowed that may follow it.
constexpr std::array<std::uint16_t, 256> MakeFollowedBy() {
  std::array<std::uint16_t, 256> t{};
  for (std::size_t m = 0; m < std::size(kFollowed); ++m) {
    for (std::size_t at = 0; at < kFollowed[m].after.size(); at += 3) {
      t[SjisKanaOf(kFollowed[m].after, at)] |= static_cast<std::uint16_t>(1u << m);
    }
  }
  return t;
}
constexpr auto kFollowedBy = MakeFollowedBy();
// The bit of a mark, or none.
constexpr std::uint16_t MarkBit(unsigned b) {
  for (std::size_t m = 0; m < std::size(kFollowed); ++m) {
    if (kFollowed[m].mark == b) return static_cast<std::uint16_t>(1u << m);
  }
  return 0;
}
static_assert(SjisKanaOf("ｱ", 0) == 0xB1 && SjisKanaOf("ﾟ", 0) == kSemiSoundMark &&
              kFollowedBy[0xB3] == 0x69 && MarkBit(kSmallYo) != 0 && MarkBit(kSmallA) == 1u << 2);

// The pairs of an EUC-JP window whose bytes could all be Shift_JIS
// half-width katakana, by their kind when read as EUC-JP.
struct PairKinds {
  std::size_t pairs = 0;
  std::size_t kana = 0;      // common, and of rows 1, 3, 4, 5: kana, punctuation, full-width letters
  std::size_t unlikely = 0;  // rare or empty
};

// Whether the first line of `text` that ends ends in LF alone, as Unix
// writes text, where EUC-JP was at home; Windows, where Shift_JIS is, ends
// its lines in CR LF.
bool FirstLineEndIsLf(std::string_view text) {
  const std::size_t end = text.find_first_of("\r\n");
  return end != std::string_view::npos && text[end] == '\n';
}

// Both readings whole: whether the EUC-JP reading is the likelier Japanese.
// A character that Japanese text hardly has, read as EUC-JP, tells against
// it; katakana spelled as katakana never is tells for it, and so does a
// text mostly of kana, which read as half-width katakana is punctuation
// between every other letter. Katakana spelled as katakana is, or words
// between blanks, tell against it. Where nothing tells, a few characters
// common in Japanese, a line of kanji, are EUC-JP where the line ends as on
// Unix. A single character is too little to tell anything by.
bool LikelierAsEucJp(std::string_view window, const PairKinds& k) {
  if (k.unlikely > 0) return false;
  const KanaSpelling spelling = SpellingAsKana(window);
  if (k.pairs >= 2 && spelling.misspelled > 0) return true;
  if (k.pairs > 0 && 2 * k.kana >= k.pairs) return true;
  if (spelling.spelled > 0) return false;
  return k.pairs >= 2 && FirstLineEndIsLf(window);
}

}  // namespace

KanaSpelling SpellingAsKana(std::string_view text) {
  KanaSpelling s;
  unsigned before = 0;        // the kana just before, 0 where none is
  bool blank_after_kana = false;
  for (const char c : text) {
    const unsigned b = static_cast<unsigned char>(c);
    if (!IsSjisKana(b)) {
      blank_after_kana = b == ' ' && (before != 0 || blank_after_kana);
      before = 0;
      continue;
    }
    s.spelled += blank_after_kana;
    blank_after_kana = false;
    if (const std::uint16_t bit = MarkBit(b)) {
      ((kFollowedBy[before] & bit) != 0 ? s.spelled : s.misspelled) += 1;
    } else if (b == kSmallTsu) {
      s.misspelled += before < 0xA6 || before == kSmallTsu || before == kN;
    } else if (b == kLongMark) {
      s.misspelled += before == 0 || IsKanaPunctuation(before);
    }
    before = b;
  }
  return s;
}

bool IsEucJpWindow(std::string_view window) {
  const auto at = [window](std::size_t i) { return static_cast<unsigned char>(window[i]); };
  PairKinds kinds;
  bool only_sjis_kana = true;  // so far, every byte of a pair
  for (std::size_t i = 0; i < window.size();) {
    const unsigned b = at(i);
    const std::size_t left = window.size() - i;
    if (b < 0x80) {
      ++i;
    } else if (IsPairByte(b)) {
      if (left >= 2 && !IsPairByte(at(i + 1))) return false;
      if (left >= 2) {
        only_sjis_kana = only_sjis_kana && IsSjisKana(b) && IsSjisKana(at(i + 1));
        if (only_sjis_kana) {
          const JisKind kind = KindOfJis(b - 0xA0, at(i + 1) - 0xA0);
          ++kinds.pairs;
          kinds.kana += kind == JisKind::kCommon && b <= 0xA5;
          kinds.unlikely += kind != JisKind::kCommon;
        }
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
  return !only_sjis_kana || LikelierAsEucJp(window, kinds);
}

}  // namespace marbrook
