#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "sjis_text.h"

namespace marbrook::test {

// CP932 bytes of UTF-8 text, so that cases can be written readably.
using support::Sjis;

// The names in a directory, to show that nothing was left or lost there.
std::set<std::string> Names(const std::filesystem::path& dir);

// The bytes that a file holds; "" when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

// Every file in a directory with the bytes it holds (anything else, a
// directory or a FIFO, holds ""), to show that a failure left everything as
// it was.
std::map<std::string, std::string> Contents(const std::filesystem::path& dir);

// Names in the program are UTF-8; a path's narrow string need not be.
std::string Utf8(const std::filesystem::path& path);
std::filesystem::path PathOf(std::string_view utf8);

// ConvertFile must fail with a FileError whose text is `message`, or, where
// `message` ends in ": ", begins with it and goes on with the system's
// reason; every file in `dir` must be as it was.
void ExpectConvertFileFails(const std::filesystem::path& dir, const std::string& output, const std::string& input,
                            const std::string& message);

// The working directory, for as long as it lives.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::filesystem::path& dir);
  ~CurrentDirectory();
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

 private:
  std::filesystem::path saved_;
};

// A fresh directory, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string operator/(std::string_view name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace marbrook::test
