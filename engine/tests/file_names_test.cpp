#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "marbrook/engine.h"
#include "test_support.h"

namespace marbrook {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteFile;

TEST(HtmlFileName, CutsAtTheFirstFullStop) {
  struct {
    const char* name;
    const char* html;
  } const cases[] = {
      {"/doc/memo.txt", "/doc/memo.html"},
      {"/doc/memo", "/doc/memo.html"},
      {"/doc/memo.", "/doc/memo.html"},
      {"/doc/memo.old.txt", "/doc/memo.html"},
      {"/doc/MEMO.HTML", "/doc/MEMO.html"},
      {"/my.doc/memo.txt", "/my.html"},
      {"", ".html"},
      {"C:\\doc\\memo.txt", "C:\\doc\\memo.html"},
  };
  for (const auto& c : cases) EXPECT_EQ(HtmlFileName(c.name), c.html) << c.name;
}

class CurrentDirectory {
 public:
  explicit CurrentDirectory(const fs::path& dir) : saved_(fs::current_path()) { fs::current_path(dir); }
  ~CurrentDirectory() { fs::current_path(saved_); }

 private:
  fs::path saved_;
};

TEST(LongFileName, ReplacesTheLastComponentWithTheListedName) {
  TempDir tmp;
  const std::string d = tmp.path().string();
  fs::create_directories(tmp / "sub.dir");
  fs::create_directories(tmp / "\x83\x5c");  // ソ in CP932: its 0x5C is no separator
  for (const char* f : {"memo.txt", ".hidden.txt", "a*b?", "back\\slash.txt", "sub.dir/memo.txt", "\x83\x5c/m.txt"}) {
    WriteFile(tmp / f, "x");
  }
  fs::create_symlink("memo.txt", tmp / "link.txt");

  struct {
    std::string name;
    std::string result;
  } const cases[] = {
      {d + "/memo.txt", d + "/memo.txt"},
      {d + "/sub.dir/memo.txt", d + "/sub.dir/memo.txt"},
      {d + "/link.txt", d + "/link.txt"},
      {d + "/back\\slash.txt", d + "/back\\slash.txt"},
      {d + "/a*b?", d + "/a*b?"},
      {d + "/\x83\x5c/m.txt", d + "/\x83\x5c/m.txt"},
      // Patterns are literal, and hidden files, directories and missing
      // files are not listed: the directory part alone remains.
      {d + "/*.txt", d + "/"},
      {d + "/.hidden.txt", d + "/"},
      {d + "/sub.dir", d + "/"},
      {d + "/missing.txt", d + "/"},
      {d + "/", d + "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(LongFileName(c.name), c.result) << c.name;

  CurrentDirectory cd(tmp.path());
  EXPECT_EQ(LongFileName("memo.txt"), "memo.txt");
  EXPECT_EQ(LongFileName("./memo.txt"), "./memo.txt");
  EXPECT_EQ(LongFileName("missing.txt"), "");
}

int OpenDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST(FileExists, TrueOnlyForWhatCanBeReadAndLeavesNothingOpen) {
  TempDir tmp;
  WriteFile(tmp / "memo.txt", "x");
  fs::create_directory(tmp / "dir");
  ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0600), 0);  // no writer: must not hang

  const int before = OpenDescriptors();
  struct {
    std::string name;
    bool exists;
  } const cases[] = {
      {tmp / "memo.txt", true}, {tmp / "fifo", true}, {"/dev/null", true},   {tmp / "missing", false},
      {tmp / "dir", false},     {"", false},          {tmp / "memo.txt/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(FileExists(c.name), c.exists) << c.name;
  EXPECT_EQ(OpenDescriptors(), before);
  // Nothing holds the file: it can be removed at once.
  EXPECT_TRUE(fs::remove(tmp / "memo.txt"));
}

TEST(SameFile, ComparesTheFilesNotTheNames) {
  TempDir tmp;
  WriteFile(tmp / "a.txt", "x");
  WriteFile(tmp / "b.txt", "x");
  fs::create_hard_link(tmp / "a.txt", tmp / "hard.txt");
  fs::create_symlink(tmp / "a.txt", tmp / "soft.txt");
  CurrentDirectory cd(tmp.path());
  EXPECT_TRUE(SameFile("a.txt", tmp / "a.txt"));
  EXPECT_TRUE(SameFile("./a.txt", "a.txt"));
  EXPECT_TRUE(SameFile("hard.txt", "a.txt"));
  EXPECT_TRUE(SameFile("soft.txt", "a.txt"));
  EXPECT_FALSE(SameFile("b.txt", "a.txt"));
  EXPECT_FALSE(SameFile("missing.txt", "missing.txt"));
}

}  // namespace
}  // namespace marbrook
