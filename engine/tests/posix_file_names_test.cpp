// The file names on Linux, beyond what every platform shares (files_test.cpp,
// which holds every platform's rows of the LongFileName table): FIFOs,
// devices and links.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "marbrook/engine.h"
#include "test_support.h"

namespace marbrook {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteFile;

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
