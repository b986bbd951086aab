// Whether a file is plainly no text: its first bytes, and what CheckInput
// reads of a file to tell.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <string>

#include "marbrook/engine.h"
#include "test_support.h"

namespace marbrook {
namespace {

using Kind = Content::Kind;
using namespace std::string_literals;

TEST(ContentOf, TellsCommonFormatsAndNulBytesFromText) {
  // The start of a little-endian PE: "MZ", and at 0x3C where its header is.
  std::string pe = "MZ" + std::string(0x3A, '\x90') + "\x40\0\0\0"s + "PE\0\0"s;
  struct {
    const char* what;
    std::string head;
    Kind kind;
    std::string format;
  } const cases[] = {
      {"PNG", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, Kind::kImage, "PNG"},
      {"JPEG", "\xFF\xD8\xFF\xE0\0\x10JFIF"s, Kind::kImage, "JPEG"},
      {"GIF, no NUL in it", "GIF89a\x01\x01\x01\x01\xF7", Kind::kImage, "GIF"},
      {"BMP", "BM\x36\x10\x0E\0\0\0\0\0"s, Kind::kImage, "BMP"},
      {"WebP", "RIFF\x24\x10\x0E\x01WEBPVP8 ", Kind::kImage, "WebP"},
      {"ZIP (an Office document too)", "PK\3\4\x14\0\6\0"s, Kind::kArchive, "ZIP"},
      {"gzip", "\x1F\x8B\x08\x08", Kind::kArchive, "gzip"},
      {"7z", "7z\xBC\xAF\x27\x1C\0\4"s, Kind::kArchive, "7z"},
      {"RAR", "Rar!\x1A\x07\x01", Kind::kArchive, "RAR"},
      {"ELF", "\x7F" "ELF\2\1\1", Kind::kExecutable, "ELF"},
      {"PE", pe, Kind::kExecutable, "PE"},
      {"NUL bytes of no known format", "\x01\x02\0\x03"s, Kind::kNulBytes, ""},
      {"a NUL late in the 64 KiB", std::string(kContentHead - 1, 'a') + '\0', Kind::kNulBytes, ""},
      // Text, whatever its encoding; UTF-16 with its mark, NULs and all.
      {"a NUL after the 64 KiB", std::string(kContentHead, 'a') + '\0', Kind::kText, ""},
      {"UTF-16, little-endian", "\xFF\xFEm\0e\0m\0o\0"s, Kind::kText, ""},
      {"UTF-16, big-endian", "\xFE\xFF\0m\0e\0m\0o"s, Kind::kText, ""},
      {"Shift_JIS", "\x83\x81\x83\x82\r\n", Kind::kText, ""},
      {"begins as a format's name", "GIF 画像の話\nBM と PK と MZ\n", Kind::kText, ""},
      {"MZ without a PE header", "MZ" + std::string(0x3A, ' ') + "\x40\0\0\0"s + "pe..", Kind::kNulBytes, ""},
      {"a half signature", "BZh91AY&S", Kind::kText, ""},
      {"empty", "", Kind::kText, ""},
  };
  for (const auto& c : cases) {
    const Content content = ContentOf(c.head);
    EXPECT_EQ(content.kind, c.kind) << c.what;
    EXPECT_EQ(content.format, c.format) << c.what;
  }
}

// Only a regular file's head is read: a FIFO's bytes are the conversion's.
// Alike within a run, whose look at the name tells what the file is.
TEST(CheckInput, ReadsTheContentOfARegularFileOnlyWhenAsked) {
  test::TempDir tmp;
  test::WriteFile(tmp.path() / "photo.png", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s);
  test::WriteFile(tmp.path() / "late.txt", std::string(kContentHead - 1, 'a') + "\0\0"s);
  const std::string photo = test::Utf8(tmp.path() / "photo.png");
  const std::string late = test::Utf8(tmp.path() / "late.txt");
#ifndef _WIN32
  const std::string fifo = tmp.path() / "pipe.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
#endif
  marbrook::Run run;
  for (marbrook::Run* in : {static_cast<marbrook::Run*>(nullptr), &run}) {
    std::string reason;
    Content content{Kind::kText, "left"};
    EXPECT_EQ(CheckInput(photo, reason, &content, in), InputState::kReadable);
    EXPECT_EQ(content.kind, Kind::kImage);
    EXPECT_EQ(content.format, "PNG");
    EXPECT_EQ(CheckInput(photo, reason, nullptr, in), InputState::kReadable) << "not asked, no content";
    content = {};
    EXPECT_EQ(CheckInput(late, reason, &content, in), InputState::kReadable);
    EXPECT_EQ(content.kind, Kind::kNulBytes) << "the head's last byte is read";
#ifndef _WIN32
    content = {};
    EXPECT_EQ(CheckInput(fifo, reason, &content, in), InputState::kReadable);
    EXPECT_EQ(content.kind, Kind::kText);
#endif
  }
}

}  // namespace
}  // namespace marbrook
