// The file names on Linux, beyond what every platform shares (files_test.cpp):
// hidden files, characters that are only characters here, links, and files
// that are neither regular files nor directories.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "marbrook/engine.h"
#include "test_support.h"

namespace marbrook {
namespace {

namespace fs = std::filesystem;
using test::CurrentDirectory;
using test::TempDir;
using test::WriteFile;

TEST(LongFileName, PatternsBackslashesAndLinksAreNamesAndHiddenFilesAreNotListed) {
  TempDir tmp;
  const std::string d = tmp.path().string();
  for (const char* f : {"memo.txt", ".hidden.txt", "a*b?", "back\\slash.txt", "2024", "メモ"}) WriteFile(tmp / f, "x");
  fs::create_symlink("memo.txt", tmp / "link.txt");
  // Another case of one file, as a case-insensitive file system answers:
  // the directory is read, and the name given is the one it lists.
  fs::create_hard_link(tmp / "memo.txt", tmp / "MEMO.txt");

  struct {
    std::string name;
    std::string result;
  } const cases[] = {
      {d + "/link.txt", d + "/link.txt"},
      {d + "/back\\slash.txt", d + "/back\\slash.txt"},
      {d + "/a*b?", d + "/a*b?"},
      {d + "/MEMO.txt", d + "/MEMO.txt"},
      // No letter whose case could differ: the directory tells.
      {d + "/2024", d + "/2024"},
      {d + "/メモ", d + "/メモ"},
      // Patterns are literal, and hidden files are not listed: the directory
      // part alone remains.
      {d + "/*.txt", d + "/"},
      {d + "/.hidden.txt", d + "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(LongFileName(c.name), c.result) << c.name;

  CurrentDirectory cd(tmp.path());
  EXPECT_EQ(LongFileName("./memo.txt"), "./memo.txt");
}

int OpenDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST(FileExists, FifosAndDevicesCanBeReadAndNothingIsLeftOpen) {
  TempDir tmp;
  WriteFile(tmp / "memo.txt", "x");
  ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0600), 0);  // no writer: must not hang

  const int before = OpenDescriptors();
  struct {
    std::string name;
    bool exists;
  } const cases[] = {
      {tmp / "memo.txt", true},
      {tmp / "fifo", true},
      {"/dev/null", true},
      {tmp / "memo.txt/", false},
      {tmp / "missing", false},
  };
  for (const auto& c : cases) EXPECT_EQ(FileExists(c.name), c.exists) << c.name;
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST(SameFile, ASymbolicLinkIsItsTarget) {
  TempDir tmp;
  WriteFile(tmp / "a.txt", "x");
  fs::create_symlink(tmp / "a.txt", tmp / "soft.txt");
  EXPECT_TRUE(SameFile(tmp / "soft.txt", tmp / "a.txt"));
}

}  // namespace
}  // namespace marbrook
