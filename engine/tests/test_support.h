#pragma once

#include <filesystem>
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
