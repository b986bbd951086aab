/*
 * Builds and inspects files on disk for the engine's tests. ExpectConvertFileFails snapshots a
 * directory with Contents, which reads through ReadFile, runs ConvertFile and compares a second
 * snapshot. TempDir and CurrentDirectory act in their constructors and undo it in their
 * destructors, so a CurrentDirectory inside a TempDir must be declared after it: Windows does not
 * remove a directory that is still current.
 */
#include "test_support.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include <gtest/gtest.h>

#include "marbrook/engine.h"

namespace marbrook::test {

std::set<std::string> Names(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::map<std::string, std::string> Contents(const std::filesystem::path& dir) {
  std::map<std::string, std::string> contents;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    // Only a regular file is read: opening a FIFO would wait for a writer. What lies inside a
    // subdirectory is not part of the snapshot.
    contents[Utf8(e.path().filename())] = e.is_regular_file() ? ReadFile(e.path()) : "";
  }
  return contents;
}

std::string Utf8(const std::filesystem::path& path) {
#ifdef _WIN32
  // path.string() would convert to the code page here and could lose characters; u8string keeps
  // them, as char8_t units that are copied one by one.
  const std::u8string s = path.u8string();
  return {s.begin(), s.end()};
#else
  return path.string();
#endif
}

std::filesystem::path PathOf(std::string_view utf8) {
#ifdef _WIN32
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
#else
  return std::filesystem::path(utf8);
#endif
}

void ExpectConvertFileFails(const std::filesystem::path& dir, const std::string& output, const std::string& input,
                            const std::string& message) {
  const auto before = Contents(dir);
  try {
    ConvertFile(output, input, "T");
    // Does not throw, so the directory is still compared below.
    ADD_FAILURE() << "no failure for " << output << " from " << input;
  } catch (const FileError& e) {
    const std::string what = e.what();
    if (message.ends_with(": ")) {
      EXPECT_EQ(what.substr(0, message.size()), message);
      EXPECT_GT(what.size(), message.size()) << "no reason: " << what;
    } else {
      EXPECT_EQ(what, message);
    }
  }
  EXPECT_EQ(Contents(dir), before) << "after " << output << " from " << input;
}

CurrentDirectory::CurrentDirectory(const std::filesystem::path& dir) : saved_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir);
}

// saved_ was taken before the change, so this leads back to where the process was.
CurrentDirectory::~CurrentDirectory() { std::filesystem::current_path(saved_); }

TempDir::TempDir() {
  // One generator for the process, seeded once, so that later directories continue its sequence.
  static std::mt19937_64 random{std::random_device{}()};
  constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  // create_directory is false when the name exists already: draw another.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "marbrook-test-";
    for (int i = 0; i < 8; ++i) name += kDigits[random() % 36];
    path_ = std::filesystem::temp_directory_path() / name;
    if (std::filesystem::create_directory(path_)) {
      std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
      return;
    }
  }
  throw std::runtime_error("no fresh temporary directory");
}

TempDir::~TempDir() {
  // With an error code remove_all reports a failure there instead of throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace marbrook::test
