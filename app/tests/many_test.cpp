// The messages of a run of several files: each line names its file once, and
// the box at the end stays small enough for a small screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "many.h"

namespace marbrook {
namespace {

// Records what the run's box asks of it; KeepAll answers as told.
class RecordingReporter : public Reporter {
 public:
  void Print(const std::string&) override {}
  void Show(const std::string&) override {}
  bool ShowsBoxes() override { return true; }
  std::string KeepAll(const std::vector<std::string>& messages) override {
    kept = messages;
    return where;
  }

  std::size_t BoxRoom() override { return room; }
  // A message's line `message_height` lines high, as a narrow box wraps it;
  // the box's own lines one.
  std::size_t HeightInBox(const std::string& text) override {
    return text.find(".txt:") != std::string::npos ? message_height : 1;
  }

  std::string where;
  std::vector<std::string> kept;
  std::size_t room = 17;
  std::size_t message_height = 1;
};

TEST(MessageLine, NamesTheFileOnce) {
  struct {
    std::string input;
    std::string message;
    std::string line;
  } const cases[] = {
      // The message it would get alone names it already.
      {"nope.txt", "nope.txt: 入力ファイルが存在しません: No such file or directory",
       "nope.txt: 入力ファイルが存在しません: No such file or directory"},
      {"写真.png", "写真.png: テキストファイルではありません: PNG 形式の画像です",
       "写真.png: テキストファイルではありません: PNG 形式の画像です"},
      {"memo.txt", "memo.txt: 入力ファイルを読み込めません: Input/output error",
       "memo.txt: 入力ファイルを読み込めません: Input/output error"},
      // A failure that names the page: the file's name before it.
      {"e.txt", "e.html: 出力ファイルを作成できません: Is a directory",
       "e.txt: e.html: 出力ファイルを作成できません: Is a directory"},
      // Only the whole name counts.
      {"memo", "memo.txt: 入力ファイルが存在しません: No such file or directory",
       "memo: memo.txt: 入力ファイルが存在しません: No such file or directory"},
      {"a.txt", "data.txt: 入力ファイルが存在しません", "a.txt: data.txt: 入力ファイルが存在しません"},
      // A name that must be quoted is known by its quoted form.
      {"a\nb.txt", "'a'$'\\n''b.txt': 入力ファイルが存在しません", "'a'$'\\n''b.txt': 入力ファイルが存在しません"},
      {"a\nb.txt", "x.html: 出力ファイルを作成できません", "'a'$'\\n''b.txt': x.html: 出力ファイルを作成できません"},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageLine(c.input, c.message), c.line) << c.input;
}

// Sixty files sent from one folder that none could be converted: the box
// shows the first fifteen, each without the folder, how many more, and where
// all of them are; that place gets all sixty, folders and all.
TEST(RunBox, ShowsTheFirstFifteenAndTellsWhereAllAre) {
  std::vector<std::string> inputs, lines;
  for (int i = 1; i <= 60; ++i) {
    const std::string input = "/home/taro/Pictures/IMG_" + std::to_string(1000 + i) + ".txt";
    inputs.push_back(input);
    lines.push_back(MessageLine(input, input + ": 入力ファイルが存在しません: 見つかりません"));
  }
  RecordingReporter reporter;
  reporter.where = "すべて次のファイルに書きました: C:\\log";
  std::string expected;
  for (int i = 1; i <= 15; ++i) {
    expected += "IMG_" + std::to_string(1000 + i) + ".txt: 入力ファイルが存在しません: 見つかりません\n";
  }
  expected += "ほか 45 件\nすべて次のファイルに書きました: C:\\log";
  EXPECT_EQ(RunBox(inputs, lines, reporter), expected);
  EXPECT_EQ(reporter.kept, lines);

  // Where all of them are cannot be told: only how many more.
  reporter.where.clear();
  const std::string box = RunBox(inputs, lines, reporter);
  EXPECT_TRUE(box.ends_with("見つかりません\nほか 45 件")) << box;
}

// A box whose screen holds ten lines: the two of its end first, then the
// messages that fit, each two lines high; however few there are.
TEST(RunBox, FitsItsMessagesToTheRoomOfTheScreen) {
  std::vector<std::string> inputs, lines;
  for (int i = 1; i <= 260; ++i) {
    inputs.push_back("/home/taro/写真/IMG_" + std::to_string(1000 + i) + ".txt");
    lines.push_back(inputs.back() + ": 入力ファイルが存在しません: パスが見つかりません。");
  }
  RecordingReporter reporter;
  reporter.room = 10;
  reporter.message_height = 2;
  reporter.where = "すべて標準エラー出力に書きました.";
  std::string expected;
  for (int i = 1; i <= 4; ++i) expected += "IMG_" + std::to_string(1000 + i) + ".txt: 入力ファイルが存在しません: パスが見つかりません。\n";
  EXPECT_EQ(RunBox(inputs, lines, reporter), expected + "ほか 256 件\nすべて標準エラー出力に書きました.");

  const std::vector<std::string> few(lines.begin(), lines.begin() + 6), few_inputs(inputs.begin(), inputs.begin() + 6);
  EXPECT_EQ(RunBox(few_inputs, few, reporter), expected + "ほか 2 件\nすべて標準エラー出力に書きました.");
  reporter.room = 12;
  const std::string box = RunBox(few_inputs, few, reporter);
  EXPECT_TRUE(box.ends_with("IMG_1006.txt: 入力ファイルが存在しません: パスが見つかりません。")) << box;
}

TEST(RunBox, ShowsAFewWholeAndKeepsNothingElsewhere) {
  const std::vector<std::string> inputs = {"notes/a.txt", "notes/b.txt", "c.txt"};
  const std::vector<std::string> lines = {
      "notes/a.txt: 入力ファイルが存在しません: No such file or directory",
      "notes/b.txt: 出力ファイルが前のファイルと同じです: notes/a.txt → notes/a.html",
      "c.txt: c.html: 出力ファイルを作成できません: Is a directory",
  };
  RecordingReporter reporter;
  reporter.where = "never shown";
  EXPECT_EQ(RunBox(inputs, lines, reporter),
            "a.txt: 入力ファイルが存在しません: No such file or directory\n"
            "b.txt: 出力ファイルが前のファイルと同じです: a.txt → a.html\n"
            "c.txt: c.html: 出力ファイルを作成できません: Is a directory");
  EXPECT_TRUE(reporter.kept.empty());
}

}  // namespace
}  // namespace marbrook
