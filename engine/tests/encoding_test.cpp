// The choice between UTF-8 and CP932, made before a page is begun.

#include "encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "byte_doubles.h"
#include "eucjp.h"
#include "sjis_text.h"
#include "utf16.h"
#include "utf8.h"

namespace marbrook {
namespace {

using support::MemorySource;
using support::Sjis;

struct WindowCase {
  const char* what;
  std::string bytes;
  bool utf8;
};

TEST(IsUtf8Window, StrictButForACutEnd) {
  const WindowCase cases[] = {
      {"empty", "", true},
      {"ASCII", "plain", true},
      {"one of each length", "\xC2\x80 \xDF\xBF \xE0\xA0\x80 \xEF\xBF\xBF \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF", true},
      {"the last before and the first after the surrogates", "\xED\x9F\xBF\xEE\x80\x80", true},
      {"a kana, an emoji", "\xEF\xBD\xB1\xF0\x9F\x98\x80", true},
      {"overlong, two bytes", "\xC0\xAF", false},
      {"overlong, two bytes, highest", "\xC1\xBF", false},
      {"overlong, three bytes", "\xE0\x9F\xBF", false},
      {"overlong, four bytes", "\xF0\x8F\xBF\xBF", false},
      {"a high surrogate", "\xED\xA0\x80", false},
      {"a low surrogate", "\xED\xBF\xBF", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"a lead above F4", "\xF5\x80\x80\x80", false},
      {"a continuation byte first", "\x80", false},
      {"a lead without its continuation", "\xE3\x81x", false},
      {"a continuation too many", "\xC3\xA9\xA9", false},
      {"FE, FF", "\xFE\xFF", false},
      {"Shift_JIS 日本語", "\x93\xFA\x96\x7B\x8C\xEA", false},
      {"Shift_JIS ｱｲｳ", "\xB1\xB2\xB3", false},
      {"cut after its lead", "ab\xF0", true},
      {"cut after two of four", "ab\xF0\x9F", true},
      {"cut after three of four", "ab\xF0\x9F\x98", true},
      {"cut, but overlong whatever follows", "ab\xE0\x80", false},
      {"cut, but a surrogate whatever follows", "ab\xED\xA0", false},
      {"cut, but above U+10FFFF whatever follows", "ab\xF4\x90", false},
  };
  for (const WindowCase& c : cases) EXPECT_EQ(IsUtf8Window(c.bytes), c.utf8) << c.what;
}

// Bad places as a browser counts its U+FFFD: a lead and the bytes after it
// that fit it are one; the count stops where they crowd.
TEST(TallyUtf8, WellFormedCharactersAndBadPlaces) {
  const struct {
    const char* what;
    std::string bytes;
    std::size_t well_formed, bad;
    bool dense;
  } cases[] = {
      {"ASCII", "plain", 0, 0, false},
      {"three kana", "テスト", 3, 0, false},
      {"a lead and one of its two", "\xE3\x81x", 0, 1, false},
      {"three of four, then a kana", "\xF0\x9F\x98" "ア", 1, 1, false},
      {"two continuation bytes", "\x80\xBF", 0, 2, false},
      {"overlong: the lead alone, then its continuation", "\xE0\x80\x80", 0, 3, false},
      {"cut by the end", "ア\xE3\x82", 1, 0, false},
      {"five bad places among none", "\xFF\xFF\xFF\xFF\xFF", 0, 5, true},
      {"five after four characters", "テスト。\xFF\xFF\xFF\xFF\xFF", 4, 5, false},
      {"Shift_JIS", Sjis("日本語のテキストです"), 0, 5, true},
  };
  for (const auto& c : cases) {
    const Utf8Tally tally = TallyUtf8(c.bytes);
    EXPECT_EQ(tally.well_formed, c.well_formed) << c.what;
    EXPECT_EQ(tally.bad, c.bad) << c.what;
    EXPECT_EQ(tally.dense, c.dense) << c.what;
  }
}

// Across the 256-byte strides of the fast loop and the tail after them, on
// every scan path.
TEST(FirstHighByte, FindsItAtEveryOffset) {
  for (const scan::Path path : {scan::Path::kPortable, scan::Path::kAvx2}) {
    if (!scan::UsePath(path)) continue;
    for (std::size_t at = 0; at < 700; ++at) {
      std::string bytes(700, '\x7F');
      bytes[at / 2] = '\x1A';  // neighbours of ESC
      bytes[at / 3] = '\x1C';
      EXPECT_EQ(FirstHighByte(bytes), 700u);
      EXPECT_EQ(FirstEscapeOrHighByte(bytes), 700u);
      bytes[at] = '\x80';
      if (at + 1 < bytes.size()) bytes[at + 1] = '\xFF';
      EXPECT_EQ(FirstHighByte(bytes), at);
      EXPECT_EQ(FirstEscapeOrHighByte(bytes), at);
      bytes[at] = '\x1B';
      EXPECT_EQ(FirstEscapeOrHighByte(bytes), at);
      EXPECT_EQ(FirstHighByte(bytes), at + 1 < bytes.size() ? at + 1 : 700u);
    }
  }
  scan::UsePath(scan::PathAvailable(scan::Path::kAvx2) ? scan::Path::kAvx2 : scan::Path::kPortable);
}

std::optional<Encoding> DecideInMemory(std::string_view input, std::uint64_t search = UINT64_MAX) {
  return DecideEncoding(
      [input](std::uint64_t offset, char* buffer, std::size_t size) {
        if (offset >= input.size()) return std::size_t{0};
        const std::size_t n = std::min<std::size_t>(size, input.size() - offset);
        std::memcpy(buffer, input.data() + offset, n);
        return n;
      },
      search);
}

TEST(DecideEncoding, ByTheMarkOrTheWindowAtTheFirstHighByte) {
  const std::string far(300 * 1024, 'a');
  const std::string window_fill(kDecisionWindow - 3, 'x');  // after a three-byte character
  const struct {
    const char* what;
    std::string input;
    Encoding expected;
  } cases[] = {
      {"empty", "", Encoding::kCp932},
      {"no byte above 0x7F", "a\nb\n", Encoding::kCp932},
      {"the mark alone", "\xEF\xBB\xBF", Encoding::kUtf8},
      {"the mark before Shift_JIS", "\xEF\xBB\xBF\x93\xFA", Encoding::kUtf8},
      {"UTF-8 Japanese", "メモ\n", Encoding::kUtf8},
      {"Shift_JIS", "\x83\x81\x83\x82\r\n", Encoding::kCp932},
      {"a few half-width kana in Shift_JIS", "\xB1\xB2", Encoding::kCp932},
      {"UTF-8 far from the start", far + "é", Encoding::kUtf8},
      {"Shift_JIS far from the start", far + "\x83\x81", Encoding::kCp932},
      // The window holds the three bytes of あ and kDecisionWindow - 3 more.
      {"a bad byte its last", "ab\xE3\x81\x82" + window_fill.substr(1) + "\xFF", Encoding::kCp932},
      {"a bad byte just past it", "ab\xE3\x81\x82" + window_fill + "\xFF", Encoding::kUtf8},
      {"a sequence cut by its end", "ab\xE3\x81\x82" + window_fill.substr(1) + "\xE3\x81\x82", Encoding::kUtf8},
      // EUC-JP: 日本語のテキスト。, テスト, ｱｲ, a JIS X 0212 character.
      {"EUC-JP prose", "\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xA5\xC6\xA5\xAD\xA5\xB9\xA5\xC8\xA1\xA3\n", Encoding::kEucJp},
      {"EUC-JP katakana, whose bytes are Shift_JIS kana too", "\xA5\xC6\xA5\xB9\xA5\xC8", Encoding::kEucJp},
      {"EUC-JP half-width kana", "\x8E\xB1\x8E\xB2", Encoding::kEucJp},
      {"EUC-JP of three bytes", "a \x8F\xB0\xA1", Encoding::kEucJp},
      {"EUC-JP cut by the window's end", "\xC6\xFC" + window_fill + "\xC6\xFC", Encoding::kEucJp},
      {"EUC-JP, then a byte it never holds", "\xC6\xFC\x80", Encoding::kCp932},
      // Shift_JIS half-width kana that pair up: ﾃｽﾄｱ ｶﾅ read as kanji, and
      // ｪｱ､ｲ as a row that JIS leaves empty.
      {"Shift_JIS kana read as kanji", "\xC3\xBD\xC4\xB1 \xB6\xC5\r\n", Encoding::kCp932},
      {"Shift_JIS kana read as an empty row", "\xAA\xB1\xA4\xB2", Encoding::kCp932},
      // ISO-2022-JP: 日本 in ESC $ B, in ESC $ @ after ASCII, ESC ( J, or ESC $ ( D.
      {"ISO-2022-JP", "a\n\x1B$BF|K\\\x1B(B\n", Encoding::kIso2022Jp},
      {"ISO-2022-JP of 1978", "\x1B$@F|K\\\x1B(J", Encoding::kIso2022Jp},
      {"ISO-2022-JP, JIS-Roman first", "\x1B(Ja\x1B$BF|", Encoding::kIso2022Jp},
      {"ISO-2022-JP, JIS X 0212", "\x1B$(D0!", Encoding::kIso2022Jp},
      {"ISO-2022-JP far from the start", far + "\x1B$BF|", Encoding::kIso2022Jp},
      {"a designation cut by the window's end", "\x1B$BF|" + std::string(kDecisionWindow - 5, 'x') + "\x1B$",
       Encoding::kIso2022Jp},
      {"ESC of no designation after it", "\x1B$BF|\x1B[0m", Encoding::kCp932},
      {"one-byte sets only", "\x1B(Ja\x1B(I1\x1B(B", Encoding::kCp932},
      {"a byte above 0x7F after it", "\x1B$BF|\x1B(B\x82\xA0", Encoding::kCp932},
      // A terminal's colours before the text: the window at the first byte
      // above 0x7F decides.
      {"ESC of no designation first", "\x1B[1m\xE3\x83\xA1\x1B[0m", Encoding::kUtf8},
      {"a designation after a byte above 0x7F", "\x82\xA0\x1B$BF|", Encoding::kCp932},
  };
  for (const auto& c : cases) EXPECT_EQ(DecideInMemory(c.input), c.expected) << c.what;
  // Looked at only so far, it may stay undecided.
  EXPECT_EQ(DecideInMemory(far + "é", far.size()), std::nullopt);
  EXPECT_EQ(DecideInMemory(far + "é", far.size() + 1), Encoding::kUtf8);
  EXPECT_EQ(DecideInMemory(far, far.size()), std::nullopt);
  EXPECT_EQ(DecideInMemory(far + "\x1B$BF|", far.size()), std::nullopt);
}

// UTF-8 with a few bytes damaged stays UTF-8; where the bytes read as
// likely Japanese in Shift_JIS, or the bad places crowd, they are not.
TEST(DecideEncoding, Utf8WithAFewBadPlaces) {
  const std::string prose = "あいうえお日本語のテキストです";
  std::string lines;  // lines cut short inside their last character, as by a tool with a width in bytes
  for (int i = 0; i < 40; ++i) lines += "ファイルを開けません\xE3\x81\n";
  const struct {
    const char* what;
    std::string input;
    Encoding expected;
  } cases[] = {
      {"a stray byte", prose + " \xFF です\n", Encoding::kUtf8},
      {"a byte of a character lost", prose + "\xE3\x81です\n", Encoding::kUtf8},
      {"a text begun inside a character", "\x81\x82" + prose + "\n", Encoding::kUtf8},
      {"lines cut inside their last character", lines, Encoding::kUtf8},
      {"three characters and a bad byte", "テスト\xFF", Encoding::kUtf8},
      {"as many bad places as characters", "テ\xFFス\xFF", Encoding::kCp932},
      {"bad places crowded after a few characters", "テスト\xFF\xFF\xFF\xFF\xFF" + prose, Encoding::kCp932},
      {"bad at every character: Shift_JIS", Sjis("日本語のテキストです") + "\r\n", Encoding::kCp932},
      // ﾃｽ and ﾃﾞ are well-formed UTF-8, the rest bad; read as Shift_JIS
      // they are katakana words.
      {"half-width katakana that are partly UTF-8", Sjis("ﾃｽﾄ ﾃﾞｰﾀ ﾃｽ ﾃﾞｰﾀ ﾃｽﾄ ﾃﾞｰﾀ\r\n"), Encoding::kCp932},
  };
  for (const auto& c : cases) EXPECT_EQ(DecideInMemory(c.input), c.expected) << c.what;
}

// A window of EUC-JP whose bytes are Shift_JIS half-width katakana too is
// read as the likelier Japanese: the kind of its characters as EUC-JP, the
// spelling of the katakana as Shift_JIS.
TEST(DecideEncoding, EucJpOrHalfWidthKatakana) {
  const struct {
    const char* what;
    std::string input;
    Encoding expected;
  } cases[] = {
      // 価格: 100円, whose 円 would be ｱﾟ, which katakana never spells.
      {"EUC-JP kanji, and a sound mark where none goes", "\xB2\xC1\xB3\xCA: 100\xB1\xDF\n", Encoding::kEucJp},
      {"EUC-JP kanji of the first level: 使用", "\xBB\xC8\xCD\xD1\n", Encoding::kEucJp},
      {"EUC-JP kanji: 名前, as ﾌｾﾁｰ", "\xCC\xBE\xC1\xB0\n", Encoding::kEucJp},
      {"EUC-JP, mostly kana: 「自動", "\xA1\xD6\xBC\xAB\xC6\xB0\n", Encoding::kEucJp},
      {"a kanji of the second level: 倉澤", "\xC1\xD2\xDF\xB7\n", Encoding::kCp932},
      {"katakana spelled as katakana is: ﾌｧｲﾙ", Sjis("ﾌｧｲﾙ\r\n"), Encoding::kCp932},
      {"katakana spelled as katakana is: ﾃﾞｰﾀ", Sjis("ﾃﾞｰﾀ\r\n"), Encoding::kCp932},
      {"katakana words between blanks", Sjis("ｲｼｶﾜ ﾀｶｼﾏ\n"), Encoding::kCp932},
      {"the same without the blank", Sjis("ｲｼｶﾜﾀｶｼﾏ\n"), Encoding::kEucJp},
      {"one pair", Sjis("ｱｲ\n"), Encoding::kCp932},
      {"one pair, and a sound mark where none goes: 円", "\xB1\xDF\n", Encoding::kCp932},
      {"one half-width katakana at the end", "abc" + Sjis("ｱ"), Encoding::kCp932},
      // Both readings as likely, four kana with nothing that tells or two
      // kanji: the line end tells, Windows's or Unix's. The price of reading
      // a line of kanji as EUC-JP is the same kana with a LF alone.
      {"the katakana of ｼｽﾃﾑ, which read as two kanji, CR LF", Sjis("ｼｽﾃﾑ\r\n"), Encoding::kCp932},
      {"the same, LF", Sjis("ｼｽﾃﾑ\n"), Encoding::kEucJp},
      {"the same, no line end", Sjis("ｼｽﾃﾑ"), Encoding::kCp932},
      {"EUC-JP kanji: 詳細, CR LF", "\xBE\xDC\xBA\xD9\r\n", Encoding::kCp932},
  };
  for (const auto& c : cases) EXPECT_EQ(DecideInMemory(c.input), c.expected) << c.what;
}

TEST(KindOfJis, TheLevelsAndTheEmptyCellsOfTheStandard) {
  const struct {
    unsigned row, cell;
    JisKind kind;
  } cases[] = {
      {1, 1, JisKind::kCommon},   {3, 16, JisKind::kCommon},  {3, 15, JisKind::kEmpty},  {4, 83, JisKind::kCommon},
      {4, 84, JisKind::kEmpty},   {5, 86, JisKind::kCommon},  {2, 1, JisKind::kRare},    {2, 15, JisKind::kEmpty},
      {6, 1, JisKind::kRare},     {9, 1, JisKind::kEmpty},    {13, 1, JisKind::kEmpty},  {16, 1, JisKind::kCommon},
      {47, 51, JisKind::kCommon}, {47, 52, JisKind::kEmpty},  {48, 1, JisKind::kRare},   {84, 6, JisKind::kRare},
      {84, 7, JisKind::kEmpty},   {89, 1, JisKind::kEmpty},   {94, 94, JisKind::kEmpty},
  };
  for (const auto& c : cases) EXPECT_EQ(KindOfJis(c.row, c.cell), c.kind) << c.row << "-" << c.cell;
}

TEST(SpellingAsKana, MarksAndSmallKanaWhereKatakanaPutsThem) {
  const struct {
    const char* kana;
    std::size_t spelled, misspelled;
  } cases[] = {
      {"ｶﾞｷﾞﾊﾟ", 3, 0},  {"ｱﾞﾝﾟ", 0, 2},   {"ﾞ", 0, 1},        {"ﾌｧﾃｨｳｫｼｪ", 4, 0}, {"ﾊｬｵｭｶｮ", 0, 3},
      {"ｼﾞｬﾃﾞｭ", 4, 0},  {"ﾏｯﾌﾟ", 1, 0},   {"ｯｽ ﾝｯ", 1, 2},    {"ｰｽ", 0, 1},       {"ｽｰﾊﾟｰ", 1, 0},
      {"ﾔﾏﾀﾞ  ﾀﾛｳ", 2, 0}, {"ｱｲ 1 ｳｴ", 0, 0}, {"ｼｽﾃﾑ", 0, 0},
  };
  for (const auto& c : cases) {
    const KanaSpelling spelling = SpellingAsKana(Sjis(c.kana));
    EXPECT_EQ(spelling.spelled, c.spelled) << c.kana;
    EXPECT_EQ(spelling.misspelled, c.misspelled) << c.kana;
  }
}

std::string ReadAll(ByteSource& source, std::size_t chunk) {
  std::string text(chunk, '\0'), all;
  while (const std::size_t n = source.Read(text.data(), chunk)) all.append(text, 0, n);
  return all;
}

// The names a user gives an encoding, in any case of ASCII letters, and the
// list a message gives of them.
TEST(EncodingForLabel, TheTablesLabelsInAnyCase) {
  const struct {
    const char* label;
    std::optional<Encoding> encoding;
  } cases[] = {
      {"shift_jis", Encoding::kCp932}, {"CP932", Encoding::kCp932},   {"Utf-8", Encoding::kUtf8},
      {"EUC-JP", Encoding::kEucJp},    {"iso-2022-JP", Encoding::kIso2022Jp},
      {"utf8", std::nullopt},          {"", std::nullopt},            {"shift_jis ", std::nullopt},
      {"ｕｔｆ-8", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(EncodingForLabel(c.label), c.encoding) << c.label;
  EXPECT_EQ(EncodingLabels(), "shift_jis, cp932, utf-8, euc-jp, iso-2022-jp, utf-16le, utf-16, utf-16be");
}

TEST(DecidedSource, GivesTheInputFromItsStartWithoutTheMark) {
  const std::string late = std::string(kStreamLookahead, 'a') + "é";
  const struct {
    std::string input;
    Encoding encoding;
    std::string given;
  } cases[] = {
      {"", Encoding::kCp932, ""},
      {"\xEF\xBB\xBF", Encoding::kUtf8, ""},
      {"\xEF\xBB\xBFx\r\n", Encoding::kUtf8, "x\r\n"},
      {"x\xEF\xBB\xBF", Encoding::kUtf8, "x\xEF\xBB\xBF"},  // a mark later on is text
      {"\xEF\xBB\xBF\x82\xA0", Encoding::kUtf8, "\x82\xA0"},
      {"\x82\xA0", Encoding::kCp932, "\x82\xA0"},
      {late, Encoding::kCp932, late},  // no byte above 0x7F within the look ahead
      {std::string(kStreamLookahead - 1, 'a') + "é", Encoding::kUtf8, std::string(kStreamLookahead - 1, 'a') + "é"},
  };
  for (const auto& c : cases) {
    for (std::size_t piece : {std::size_t{1}, std::size_t{1000}, SIZE_MAX}) {
      if (piece == 1 && c.input.size() > 1000) continue;
      MemorySource source(c.input, piece);
      DecidedSource decided(source);
      EXPECT_EQ(decided.encoding(), c.encoding) << c.input.size() << " bytes in pieces of " << piece;
      EXPECT_TRUE(ReadAll(decided, 7) == c.given) << c.input.size() << " bytes in pieces of " << piece;
    }
  }
}

// UTF-16 as the standard's decoders read it, in little and big endian, given
// whole or a byte at a time: a pair of surrogates is one character, a lone
// one and an odd last byte U+FFFD each, counted.
TEST(Utf16, DecodesAsTheStandardDoesWhateverTheReads) {
  const struct {
    std::u16string units;
    std::string odd;  // a byte after the units
    std::string utf8;
    std::uint64_t replaced;
  } cases[] = {
      {u"メモ\r\n<a>", "", "メモ\r\n<a>", 0},
      {u"\U0001F600x", "", "\xF0\x9F\x98\x80x", 0},
      {u"a\xD83D" u"b", "", "a\xEF\xBF\xBD" "b", 1},   // a high surrogate alone
      {u"a\xDE00", "", "a\xEF\xBF\xBD", 1},        // a low one alone
      {u"\xD83D\xD83D\xDE00", "", "\xEF\xBF\xBD\xF0\x9F\x98\x80", 1},
      {u"a\xD83D", "", "a\xEF\xBF\xBD", 1},        // cut at the end
      {u"a", "\x41", "a\xEF\xBF\xBD", 1},           // an odd byte at the end
      {u"\xFEFF", "", "\xEF\xBB\xBF", 0},           // a second mark is text
  };
  for (const bool big_endian : {false, true}) {
    for (const auto& c : cases) {
      std::string bytes;
      for (const char16_t u : c.units) {
        const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
        bytes += big_endian ? std::string{high, low} : std::string{low, high};
      }
      bytes += c.odd;
      std::uint64_t replaced = 0;
      EXPECT_EQ(Utf16ToUtf8(bytes, big_endian, &replaced), c.utf8) << c.utf8;
      EXPECT_EQ(replaced, c.replaced) << c.utf8;
      MemorySource trickle(bytes, 1);
      Utf16AsUtf8 source(trickle, big_endian);
      std::string read;
      char buffer[3];
      for (std::size_t n; (n = source.Read(buffer, sizeof buffer)) > 0;) read.append(buffer, n);
      EXPECT_EQ(read, c.utf8) << "a byte at a time: " << c.utf8;
      EXPECT_EQ(source.replaced(), c.replaced) << c.utf8;
    }
  }
}

}  // namespace
}  // namespace marbrook
