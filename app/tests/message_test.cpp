// The one form of every message, and a name shown in it as coreutils shows
// one: no name can forge a line of its own or command the terminal.
#include <gtest/gtest.h>

#include <string>

#include "common/message.h"

namespace marbrook {
namespace {

TEST(QuotedName, QuotesOnlyWhatWouldNotPrint) {
  struct {
    std::string name;
    std::string shown;
  } const cases[] = {
      // Every character prints: as it is, blanks, quotes and all.
      {"memo.txt", "memo.txt"},
      {"議事録 2026.txt", "議事録 2026.txt"},
      {"it's \"mine\".txt", "it's \"mine\".txt"},
      {"C:\\Users\\太郎\\memo.txt", "C:\\Users\\太郎\\memo.txt"},
      {"", ""},
      // A line end forges a line of its own; an escape colours the terminal.
      {"x\nmarbrook: fake\x1b[31mRED\x1b[0m.txt", "'x'$'\\n''marbrook: fake'$'\\033''[31mRED'$'\\033''[0m.txt'"},
      {"\nx", "''$'\\n''x'"},
      {"x\r", "'x'$'\\r'"},
      {"a\t\x07\x08\x0b\x0c.txt", "'a'$'\\t\\a\\b\\v\\f''.txt'"},
      {"del\x7f", "'del'$'\\177'"},
      // A quote in a name that is quoted closes, escapes and opens again.
      {"it's\x1b", "'it'\\''s'$'\\033'"},
      // C1 controls (U+0085, U+009B, which some terminals take as ESC [).
      {"a\xc2\x85" "b\xc2\x9b", "'a'$'\\302\\205''b'$'\\302\\233'"},
      // Bytes that make no UTF-8 character: Shift_JIS, a cut character, an
      // overlong form, a surrogate.
      {"\x83\x81\x83\x82.txt", "''$'\\203\\201\\203\\202''.txt'"},
      {"cut\xe3\x81", "'cut'$'\\343\\201'"},
      {"\xc0\xaf", "''$'\\300\\257'"},
      {"\xed\xa0\x80", "''$'\\355\\240\\200'"},
      // Characters past C1 print: U+00A0 and on.
      {"\xc2\xa0\xf0\x9f\x93\x84", "\xc2\xa0\xf0\x9f\x93\x84"},
  };
  for (const auto& c : cases) EXPECT_EQ(QuotedName(c.name), c.shown) << c.shown;
}

TEST(Message, NameThenTextThenReason) {
  struct {
    std::string name, text, reason, message;
  } const cases[] = {
      {"memo.txt", "入力ファイルが存在しません.", "", "memo.txt: 入力ファイルが存在しません."},
      // The text's full stop goes before a reason.
      {"memo.txt", "入力ファイルを読み込めません.", "Permission denied",
       "memo.txt: 入力ファイルを読み込めません: Permission denied"},
      {"memo.html", "出力ファイルに書き込めません", "No space left on device",
       "memo.html: 出力ファイルに書き込めません: No space left on device"},
      // No name: the text alone, and its reason.
      {"", "入力ファイルを読み込めません.", "Permission denied", "入力ファイルを読み込めません: Permission denied"},
      {"", "文字にならないバイトを 3 か所 U+FFFD (�) にしました.", "",
       "文字にならないバイトを 3 か所 U+FFFD (�) にしました."},
      {"a\nb", "入力ファイルが存在しません.", "", "'a'$'\\n''b': 入力ファイルが存在しません."},
  };
  for (const auto& c : cases) EXPECT_EQ(Message(c.name, c.text, c.reason), c.message) << c.message;
}

}  // namespace
}  // namespace marbrook
