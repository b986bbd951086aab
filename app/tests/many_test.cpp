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

  std::string where;
  std::vector<std::string> kept;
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
