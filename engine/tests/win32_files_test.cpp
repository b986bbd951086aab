// The file names and the files on Windows, beyond what every platform shares
// (files_test.cpp, which holds every platform's rows of the LongFileName
// table): short names, another case and "/" naming one file, read-only files.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "marbrook/engine.h"
#include "test_support.h"

namespace marbrook {
namespace {

namespace fs = std::filesystem;
using test::ExpectConvertFileFails;
using test::TempDir;
using test::Utf8;
using test::WriteFile;

std::string ShortName(const fs::path& path) {
  wchar_t buffer[MAX_PATH];
  const DWORD n = ::GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
  EXPECT_GT(n, 0u) << Utf8(path);
  return Utf8(fs::path(std::wstring(buffer, n)));
}

void SetAttributes(const fs::path& path, DWORD attributes) {
  ASSERT_TRUE(::SetFileAttributesW(path.c_str(), attributes)) << Utf8(path);
}

TEST(SameFile, CaseShortNamesAndSlashesNameOneFile) {
  TempDir tmp;
  const std::string d = Utf8(tmp.path());
  WriteFile(tmp.path() / "Letter to Ann.txt", "x");
  const std::string name = d + "\\Letter to Ann.txt";
  for (const std::string& other : {d + "\\LETTER TO ANN.TXT", ShortName(name), d + "/letter to ann.txt"}) {
    EXPECT_TRUE(SameFile(name, other)) << other;
  }
}

TEST(FileExists, CaseAndSlashesDoNotMatterAndQuotesAreNoPartOfTheName) {
  TempDir tmp;
  WriteFile(tmp.path() / "memo.txt", "x");
  const std::string d = Utf8(tmp.path());
  EXPECT_TRUE(FileExists(d + "/MEMO.TXT"));
  EXPECT_FALSE(FileExists("\"" + d + "\\memo.txt\""));
}

// Each failure names the file and gives the system's reason (whose wording
// is the system's), and leaves every file as it was.
TEST(ConvertFile, ReadOnlyAndOtherNamesOfTheInputFail) {
  TempDir tmp;
  const std::string d = Utf8(tmp.path());
  WriteFile(tmp.path() / "in.txt", "input");
  WriteFile(tmp.path() / "locked.html", "old");
  SetAttributes(tmp.path() / "locked.html", FILE_ATTRIBUTE_READONLY);

  const std::string cannot_create = "出力ファイルを作成できません: ";
  const std::string same = ": 入力ファイルと同じファイルです";
  const std::string short_in = ShortName(d + "\\in.txt");
  struct {
    std::string output;
    std::string message;  // the reason follows unless it ends in that
  } const cases[] = {
      {d + "\\locked.html", cannot_create + d + "\\locked.html: "},
      {d + "\\IN.TXT", cannot_create + d + "\\IN.TXT" + same},
      {short_in, cannot_create + short_in + same},
      {d + "/in.txt", cannot_create + d + "/in.txt" + same},
  };
  for (const auto& c : cases) ExpectConvertFileFails(tmp.path(), c.output, d + "\\in.txt", c.message);
  SetAttributes(tmp.path() / "locked.html", FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
}  // namespace marbrook
