#pragma once

#include <cstddef>
#include <string_view>

namespace marbrook {

// What a character of JIS X 0208 tells of the text it stands in, by where
// the standard puts it. Its first level of kanji (rows 16 to 47, the 2,965
// in everyday use), the kana (rows 4 and 5), punctuation (row 1) and the
// full-width digits and letters (row 3) are what Japanese text is made of;
// its second level of kanji (rows 48 to 84), the symbols of row 2, Greek,
// Cyrillic and box drawing (rows 6 to 8) turn up rarely; a cell that the
// standard leaves empty, rows 9 to 15 and 85 to 94 whole among them (where
// only vendors put characters), holds none.
enum class JisKind : unsigned char { kCommon, kRare, kEmpty };
// `row` and `cell` from 1 to 94.
JisKind KindOfJis(unsigned row, unsigned cell);

// Whether `window`, from a file's first byte above 0x7F, reads as EUC-JP:
// every character whole (a sequence its end cuts short counts), and, where
// every byte of its pairs could as well be a Shift_JIS half-width katakana,
// likelier Japanese read as EUC-JP than read as those katakana.
bool IsEucJpWindow(std::string_view window);

// How the half-width katakana of `text`, read as Shift_JIS, are spelled. A
// sound mark (ﾞ, ﾟ) or a small kana (ｧ to ｮ) after a kana that takes it is
// katakana's own spelling; one after a kana that takes none, and a small
// ｯ or the long mark ｰ where no kana goes before, is no katakana word.
// Blanks between kana words are how text of katakana alone is written:
// Japanese puts none between its words.
struct KanaSpelling {
  std::size_t spelled = 0;     // marks and small kana where katakana puts them, and blanks between words
  std::size_t misspelled = 0;  // marks, small kana and long marks where it never does
};
KanaSpelling SpellingAsKana(std::string_view text);

}  // namespace marbrook
