// The file names and the files, through the engine's public API, on real
// files: what is the same on every platform. What only one platform has is
// tested beside it (posix_file_names_test.cpp, posix_convert_file_test.cpp,
// win32_files_test.cpp).
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <filesystem>
#include <set>
#include <vector>

#include "marbrook/engine.h"
#include "test_support.h"

namespace marbrook {
namespace {

namespace fs = std::filesystem;
using test::CurrentDirectory;
using test::ExpectConvertFileFails;
using test::Names;
using test::PathOf;
using test::ReadFile;
using test::Sjis;
using test::TempDir;
using test::Utf8;
using test::WriteFile;

#ifdef _WIN32
constexpr char kSeparator = '\\';
// Names are UTF-8 on Windows: ソ is 0x835C in code page 932.
constexpr char kSo[] = "ソ";
// The system's wording of a reason is its own: only that one follows.
#define REASON(text) ""
#else
constexpr char kSeparator = '/';
// Names are bytes here: ソ in CP932, whose 0x5C is no separator either.
constexpr char kSo[] = "\x83\x5c";
#define REASON(text) text
#endif

// `name` with its "/" as the platform writes them.
std::string Native(std::string name) {
  for (char& c : name) {
    if (c == '/') c = kSeparator;
  }
  return name;
}

// The folders stay as they are, full stops and all; the file's own name
// loses its last extension, and a full stop that begins it is none.
TEST(HtmlFileName, ReplacesTheFileNamesLastExtension) {
  struct {
    const char* name;
    const char* html;
  } const cases[] = {
      {"/doc/memo.txt", "/doc/memo.html"},
      {"/doc/memo", "/doc/memo.html"},
      {"/doc/memo.", "/doc/memo.html"},
      {"/doc/memo.old.txt", "/doc/memo.old.html"},
      {"a.b.txt", "a.b.html"},
      {"2026.01.05 議事録.txt", "2026.01.05 議事録.html"},
      {"report.2024.txt", "report.2024.html"},
      {".notes", ".notes.html"},
      {"/doc/.notes", "/doc/.notes.html"},
      {"..txt", "..html"},
      {"memo", "memo.html"},
      {"/doc/MEMO.HTML", "/doc/MEMO.html"},
      {"/my.doc/memo.txt", "/my.doc/memo.html"},
      {"report.2024/memo.txt", "report.2024/memo.html"},
      {"./memo.txt", "./memo.html"},
      {"../x/memo.txt", "../x/memo.html"},
      {"../x.y/memo", "../x.y/memo.html"},
      {"/tmp/tmp.Ab12/memo.txt", "/tmp/tmp.Ab12/memo.html"},
      {"/home/taro/.cache/x/notes.txt", "/home/taro/.cache/x/notes.html"},
      {"/doc/.hidden.txt", "/doc/.hidden.html"},
      {"", ".html"},
#ifdef _WIN32
      // "\" and "/" separate, and a drive's colon ends its designator.
      {"C:\\Users\\taro.yamada\\Desktop\\memo.txt", "C:\\Users\\taro.yamada\\Desktop\\memo.html"},
      {"C:\\my.doc\\memo.old.txt", "C:\\my.doc\\memo.old.html"},
      {"report.2024\\memo.txt", "report.2024\\memo.html"},
      {".\\memo.txt", ".\\memo.html"},
      {"..\\x\\memo.txt", "..\\x\\memo.html"},
      {"C:/my.doc\\sub.dir/memo.txt", "C:/my.doc\\sub.dir/memo.html"},
      {"C:memo.txt", "C:memo.html"},
      {"\\\\fileserver.corp.local\\share\\memo.txt", "\\\\fileserver.corp.local\\share\\memo.html"},
      {"\\\\?\\C:\\my.doc\\a.b.txt", "\\\\?\\C:\\my.doc\\a.b.html"},
      {"C:\\doc\\.notes", "C:\\doc\\.notes.html"},
      {"\\\\?\\UNC\\server.x\\share.y\\memo", "\\\\?\\UNC\\server.x\\share.y\\memo.html"},
#else
      // A backslash is a character of a name here.
      {"C:\\doc\\memo.txt", "C:\\doc\\memo.html"},
      {"C:\\my.doc\\memo.txt", "C:\\my.doc\\memo.html"},
      {"my.doc\\x/memo.txt", "my.doc\\x/memo.html"},
#endif
  };
  for (const auto& c : cases) EXPECT_EQ(HtmlFileName(c.name), c.html) << c.name;
}

#ifdef _WIN32
std::string ShortName(const fs::path& path) {
  wchar_t buffer[MAX_PATH];
  const DWORD n = ::GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
  EXPECT_GT(n, 0u) << Utf8(path);
  return Utf8(fs::path(std::wstring(buffer, n)));
}

void SetAttributes(const fs::path& path, DWORD attributes) {
  ASSERT_TRUE(::SetFileAttributesW(path.c_str(), attributes)) << Utf8(path);
}
#endif

struct NameCase {
  std::string name;
  std::string result;
};

// One table for every platform, each platform's own rows beside the shared
// ones; relative names are taken in `dir`.
TEST(LongFileName, ReplacesTheLastComponentWithTheListedName) {
  TempDir tmp;
  const fs::path dir = tmp.path();
  const std::string d = Utf8(dir);
  const std::string so = kSo;
  fs::create_directories(dir / "sub.dir");
  fs::create_directories(dir / PathOf(so));
  for (const std::string& f : {std::string("memo.txt"), std::string("sub.dir/memo.txt"), so + "/m.txt"}) WriteFile(dir / PathOf(f), "x");

  std::vector<NameCase> cases = {
      {Native(d + "/memo.txt"), Native(d + "/memo.txt")},
      {Native(d + "/sub.dir/memo.txt"), Native(d + "/sub.dir/memo.txt")},
      {Native(d + "/" + so + "/m.txt"), Native(d + "/" + so + "/m.txt")},
      // Directories and missing files are not listed: the directory part
      // alone remains.
      {Native(d + "/sub.dir"), Native(d + "/")},
      {Native(d + "/missing.txt"), Native(d + "/")},
      {Native(d + "/"), Native(d + "/")},
      {"memo.txt", "memo.txt"},
      {"missing.txt", ""},
  };
#ifdef _WIN32
  // Short names, another case, hidden and system files, "/" and the drive.
  for (const char* f : {"Letter to Ann.txt", "NOTE.TXT", "hidden.txt", "system.txt"}) WriteFile(dir / f, "x");
  SetAttributes(dir / "hidden.txt", FILE_ATTRIBUTE_HIDDEN);
  SetAttributes(dir / "system.txt", FILE_ATTRIBUTE_SYSTEM);
  const std::string letter = ShortName(dir / "Letter to Ann.txt");
  ASSERT_EQ(letter.find("Letter"), std::string::npos);
  const std::string short_dir = ShortName(dir / "sub.dir");
  const std::string drive = d.substr(0, 2);  // "C:"
  cases.insert(cases.end(), {
      {letter, letter.substr(0, letter.rfind('\\') + 1) + "Letter to Ann.txt"},
      {d + "\\note.txt", d + "\\NOTE.TXT"},
      {short_dir + "\\memo.txt", short_dir + "\\memo.txt"},  // the directory part stays short
      // "/" separates as "\" does: the head is never cut at the drive's colon.
      {d + "/sub.dir/memo.txt", d + "/sub.dir/memo.txt"},
      {d + "\\sub.dir/MEMO.txt", d + "\\sub.dir/memo.txt"},
      // Hidden and system files are not listed: the head alone.
      {d + "\\hidden.txt", d + "\\"},
      {d + "\\system.txt", d + "\\"},
      {"note.txt", "NOTE.TXT"},
      {drive + "note.txt", drive + "NOTE.TXT"},
      {drive + "missing.txt", drive},
  });
#else
  // Patterns, backslashes and links are names; hidden files are not listed.
  for (const char* f : {".hidden.txt", "a*b?", "back\\slash.txt", "2024", "メモ"}) WriteFile(dir / f, "x");
  fs::create_symlink("memo.txt", dir / "link.txt");
  for (const char* f : {"fifo", ".fifo"}) ASSERT_EQ(::mkfifo((dir / f).c_str(), 0600), 0);
  // Another case of one file, as a case-insensitive file system answers:
  // the directory is read, and the name given is the one it lists.
  fs::create_hard_link(dir / "memo.txt", dir / "MEMO.txt");
  cases.insert(cases.end(), {
      {d + "/link.txt", d + "/link.txt"},
      {d + "/back\\slash.txt", d + "/back\\slash.txt"},
      {d + "/a*b?", d + "/a*b?"},
      {d + "/MEMO.txt", d + "/MEMO.txt"},
      // No letter whose case could differ: the directory tells.
      {d + "/2024", d + "/2024"},
      {d + "/メモ", d + "/メモ"},
      {d + "/*.txt", d + "/"},
      {d + "/.hidden.txt", d + "/"},
      {"./memo.txt", "./memo.txt"},
      // A FIFO or a device has no stored name: it keeps the one given, a
      // hidden one too.
      {d + "/fifo", d + "/fifo"},
      {d + "/.fifo", d + "/.fifo"},
      {"/dev/null", "/dev/null"},
  });
#endif
  CurrentDirectory cd(dir);
  for (const NameCase& c : cases) EXPECT_EQ(LongFileName(c.name), c.result) << c.name;
}

TEST(FileExists, TrueOnlyForAFileThatCanBeReadAndLeavesNothingOpen) {
  TempDir tmp;
  WriteFile(tmp.path() / "memo.txt", "x");
  fs::create_directory(tmp.path() / "dir");
  const std::string d = Utf8(tmp.path());
  struct {
    std::string name;
    bool exists;
  } const cases[] = {
      {Native(d + "/memo.txt"), true},
      {Native(d + "/missing"), false},
      {Native(d + "/dir"), false},
      {d, false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(FileExists(c.name), c.exists) << c.name;
  // Nothing holds the file: it can be removed at once.
  EXPECT_TRUE(fs::remove(tmp.path() / "memo.txt")) << "FileExists left it open";
}

// A name that leads to no file is missing, with the system's reason where it
// gives one that fits; a folder is told apart, without one.
TEST(CheckInput, TellsAMissingFileFromAReadableOne) {
  TempDir tmp;
  WriteFile(tmp.path() / "memo.txt", "x");
  fs::create_directory(tmp.path() / "dir");
  const std::string d = Utf8(tmp.path());
  struct {
    std::string name;
    InputState state;
    bool reason;
  } const cases[] = {
      {Native(d + "/memo.txt"), InputState::kReadable, false},
      {Native(d + "/missing.txt"), InputState::kMissing, true},
      {Native(d + "/no/such/memo.txt"), InputState::kMissing, true},
      {Native(d + "/memo.txt/x"), InputState::kMissing, true},
      {"", InputState::kMissing, true},
      {Native(d + "/dir"), InputState::kFolder, false},
      {Native(d + "/dir/"), InputState::kFolder, false},
  };
  for (const auto& c : cases) {
    std::string reason = "left over";
    EXPECT_EQ(CheckInput(c.name, reason), c.state) << c.name;
    EXPECT_EQ(!reason.empty(), c.reason) << c.name << ": " << reason;
  }
}

TEST(SameFile, ComparesTheFilesNotTheNames) {
  TempDir tmp;
  const std::string d = Utf8(tmp.path());
  WriteFile(tmp.path() / "a.txt", "x");
  WriteFile(tmp.path() / "b.txt", "x");
  fs::create_hard_link(tmp.path() / "a.txt", tmp.path() / "hard.txt");
  const std::string a = Native(d + "/a.txt");
  CurrentDirectory cd(tmp.path());
  for (const std::string& other : {a, std::string("a.txt"), Native("./a.txt"), std::string("hard.txt")}) {
    EXPECT_TRUE(SameFile(a, other)) << other;
  }
  EXPECT_FALSE(SameFile("b.txt", a));
  EXPECT_FALSE(SameFile("missing.txt", "missing.txt"));
}

constexpr char kHead[] = "<html>\r\n<!-- Generated by Marbrook -->\r\n<head>\r\n<title>";
constexpr char kPage[] =
    "<html>\r\n<!-- Generated by Marbrook -->\r\n<head>\r\n<title>T</title>\r\n</head>\r\n<body>\r\n"
    "a&amp;b<br>\r\n</body>\r\n</html>\r\n";

TEST(ConvertFile, WritesThePageUnderAJapaneseNameAndReplacesAnOldOne) {
  TempDir tmp;
  const std::string d = Utf8(tmp.path());
  WriteFile(tmp.path() / PathOf("メモ.txt"), "a&b");
  ConvertFile(Native(d + "/メモ.html"), Native(d + "/メモ.txt"), "T");
  EXPECT_EQ(ReadFile(tmp.path() / PathOf("メモ.html")), kPage);
  EXPECT_EQ(Names(tmp.path()), (std::set<std::string>{Utf8(PathOf("メモ.html")), Utf8(PathOf("メモ.txt"))}));

  WriteFile(tmp.path() / "old.html", "old content that is longer than the new page, so truncation shows" +
                                         std::string(300, '.'));
  ConvertFile(Native(d + "/old.html"), Native(d + "/メモ.txt"), "T");
  EXPECT_EQ(ReadFile(tmp.path() / "old.html"), kPage);
  EXPECT_EQ(Names(tmp.path()),
            (std::set<std::string>{"old.html", Utf8(PathOf("メモ.html")), Utf8(PathOf("メモ.txt"))}));
}

// Without a title the page's name is its title, not the folders it lies in.
TEST(ConvertFile, EmptyTitleGivesThePageNameWithoutItsFolders) {
  TempDir tmp;
  fs::create_directory(tmp.path() / "my.doc");
  WriteFile(tmp.path() / "in.txt", "");
  const std::string d = Utf8(tmp.path());
  for (const std::string& output : {Native(d + "/out.html"), Native(d + "/my.doc/out.html")}) {
    ConvertFile(output, Native(d + "/in.txt"), "");
    const std::string page = ReadFile(PathOf(output));
    const std::string head = std::string(kHead) + "out.html</title>\r\n";
    EXPECT_EQ(page.substr(0, head.size()), head) << output;
  }
}

// A file of some size is converted in pieces on several threads: its page must
// be what one stream gives, a line longer than a piece included, in either
// encoding. CR LF, a lone CR and character 26 are bytes like any other to
// the files.
TEST(ConvertFile, LargeFileGivesWhatOneStreamGives) {
  const std::string odd = "a\r\nb\rc\x1a" "d\ne\r\n\x1a\r\n";
  const struct {
    bool utf8;
    std::size_t size;
  } cases[] = {{false, 0}, {false, 5u << 20}, {true, 5u << 20}};
  TempDir tmp;
  const std::string d = Utf8(tmp.path());
  for (const auto& c : cases) {
    std::string input = c.utf8 ? "\xEF\xBB\xBF" : odd;
    const std::string text = " <&> http://x.jp/?a=1&b ﾃｷｽﾄ 日本語";
    for (int i = 0; input.size() < c.size; ++i) {
      input += "line " + std::to_string(i) + (c.utf8 ? text : Sjis(text)) + (c.utf8 && i % 3 == 0 ? "\n" : "\r\n");
      if (i % 1000 == 0) input += "\r";
      if (i == 20000) input += std::string(3 << 20, 'x') + " mailto:a\r\n";
    }
    WriteFile(tmp.path() / "in.txt", input);
    ConvertFile(Native(d + "/out.html"), Native(d + "/in.txt"), "T");

    const std::string expected = ConvertText(input, "T");
    const std::string page = ReadFile(tmp.path() / "out.html");
    const std::string what = (c.utf8 ? "UTF-8, " : "CP932, ") + std::to_string(input.size()) + " bytes";
    EXPECT_EQ(page.starts_with("\xEF\xBB\xBF<html>"), c.utf8) << what;
    EXPECT_EQ(page.size(), expected.size()) << what;
    EXPECT_TRUE(page == expected) << "the page differs from one stream's, " << what;
#ifndef _WIN32
    // The blocks set aside ahead of the writes are given back.
    struct stat st {};
    ASSERT_EQ(::stat((tmp.path() / "out.html").c_str(), &st), 0);
    EXPECT_LT(static_cast<std::uint64_t>(st.st_blocks) * 512, page.size() + (64 << 10)) << what;
#endif
  }
}

// An address longer than any real one is held past its first MiB in a
// temporary file, and written in pieces as a link's href and text: an "&"
// that begins a reference is told so across each piece's end as in the whole
// address, and the page is the page of the text in memory.
TEST(ConvertFile, AnAddressLongerThanAnyRealOneGivesThePageOfTheWhole) {
  TempDir tmp;
  const std::string d = Utf8(tmp.path());
  constexpr std::size_t kMiB = 1 << 20;
  // "&copy" reads as a reference in a text only, "&lt;" in both; each put
  // across a piece's end, the address's first MiB and each one after, at
  // every byte of it.
  std::string address = "http://x.jp/";
  std::size_t end = kMiB;
  for (const std::string_view reference : {"&copy=1", "&lt;", "&#9"}) {
    for (std::size_t before = 1; before <= reference.size(); ++before, end += kMiB) {
      address.resize(end - before, 'a');
      address += reference;
    }
  }
  address.resize(end, 'c');
  const std::string input = "<" + address + " &copy=2\r\n" + address + "\r\n";
  WriteFile(tmp.path() / "in.txt", input);
  ConvertFile(Native(d + "/out.html"), Native(d + "/in.txt"), "T");
  const std::string page = ReadFile(tmp.path() / "out.html");
  EXPECT_TRUE(page == ConvertText(input, "T")) << "the page differs from the text's in memory";
}

// A large file is looked at only so far before its page is begun; a first
// ESC or byte above 0x7F further on still decides, whichever encoding it
// gives. An ISO-2022-JP text left in JIS X 0208 reads the rest as such, in
// every piece.
TEST(ConvertFile, LargeFileDecidedByAByteAboveTheFirstMiB) {
  std::string ascii;
  for (int i = 0; ascii.size() < (3u << 19); ++i) ascii += "line " + std::to_string(i) + " <&> http://x.jp/?a=1" + (i % 2 ? "\n" : "\r\n");
  const struct {
    std::string late;
    Encoding encoding;
  } cases[] = {
      {"日本語 ｶﾅ😀\n", Encoding::kUtf8},
      {Sjis("日本語 ｶﾅ") + "\n", Encoding::kCp932},
      {"", Encoding::kCp932},  // no byte above 0x7F at all
      {"\x1B$BF|K\\\n", Encoding::kIso2022Jp},
      {"\x1B[0m" + Sjis("日本語") + "\n", Encoding::kCp932},
      {"\x1B[0m日本語\n", Encoding::kUtf8},
  };
  TempDir tmp;
  const std::string d = Utf8(tmp.path());
  for (const auto& c : cases) {
    const std::string input = ascii + c.late + ascii;
    WriteFile(tmp.path() / "in.txt", input);
    ConvertFile(Native(d + "/out.html"), Native(d + "/in.txt"), "T");

    const std::string expected = ConvertText(input, "T", c.encoding);
    const std::string page = ReadFile(tmp.path() / "out.html");
    EXPECT_EQ(page.size(), expected.size()) << c.late;
    EXPECT_TRUE(page == expected) << "the page differs from one stream's in the encoding decided: " << c.late;
  }
  EXPECT_EQ(Names(tmp.path()), (std::set<std::string>{"in.txt", "out.html"}));
}

// Today's text files: a memo in UTF-8 gives one page line for each of its
// lines, in UTF-8 behind the byte-order mark, with the title as given.
TEST(ConvertFile, Utf8TextGivesAUtf8Page) {
  const std::string head =
      "\xEF\xBB\xBF<html>\r\n<!-- Generated by Marbrook -->\r\n<head>\r\n<title>メモ 5€</title>\r\n</head>\r\n<body>\r\n";
  const std::string foot = "</body>\r\n</html>\r\n";
  const std::string body =
      "日本語のメモ<br>\r\n<a href=\"http://a.jp/?x&y\">http://a.jp/?x&y</a>。<br>\r\n<br>\r\nカ゛ 1 &lt; 2<br>\r\n";
  const struct {
    const char* what;
    std::string input;
  } cases[] = {
      {"LF", "日本語のメモ\nhttp://a.jp/?x&y。\n\nｶﾞ 1 < 2\n"},
      {"CR LF, no line end at the end", "日本語のメモ\r\nhttp://a.jp/?x&y。\r\n\r\nｶﾞ 1 < 2"},
      {"a byte-order mark and CR", "\xEF\xBB\xBF日本語のメモ\rhttp://a.jp/?x&y。\r\rｶﾞ 1 < 2\r"},
  };
  TempDir tmp;
  const std::string d = Utf8(tmp.path());
  for (const auto& c : cases) {
    WriteFile(tmp.path() / "memo.txt", c.input);
    ConvertFile(Native(d + "/memo.html"), Native(d + "/memo.txt"), "メモ 5€");
    EXPECT_EQ(ReadFile(tmp.path() / "memo.html"), head + body + foot) << c.what;
  }
  // No byte above 0x7F: CP932, whose lines end at a LF alone as well.
  WriteFile(tmp.path() / "memo.txt", "a\nb\n");
  ConvertFile(Native(d + "/memo.html"), Native(d + "/memo.txt"), "T");
  EXPECT_EQ(ReadFile(tmp.path() / "memo.html"),
            "<html>\r\n<!-- Generated by Marbrook -->\r\n<head>\r\n<title>T</title>\r\n</head>\r\n<body>\r\n"
            "a<br>\r\nb<br>\r\n</body>\r\n</html>\r\n");
}

// Each failure names the file and the reason, and leaves every file as it was.
TEST(ConvertFile, FailuresLeaveTheFilesAsTheyWere) {
  TempDir tmp;
  const std::string d = Utf8(tmp.path());
  WriteFile(tmp.path() / "in.txt", "input");
  WriteFile(tmp.path() / "out.html", "old");
  fs::create_directory(tmp.path() / "dir.html");
  fs::create_hard_link(tmp.path() / "in.txt", tmp.path() / "hard.html");

  const std::string in = Native(d + "/in.txt");
  const std::string out = Native(d + "/out.html");
  const std::string cannot_open = ": 入力ファイルを開けません: ";
  const std::string cannot_create = ": 出力ファイルを作成できません: ";
  const std::string same = "入力ファイルと同じファイルです";
  struct {
    std::string output;
    std::string input;
    std::string message;
  } const cases[] = {
      {out, Native(d + "/missing.txt"),
       Native(d + "/missing.txt") + cannot_open + REASON("No such file or directory")},
      {out, Native(d + "/dir.html"), Native(d + "/dir.html") + cannot_open + REASON("Is a directory")},
      {Native(d + "/no/such/dir/out.html"), in,
       Native(d + "/no/such/dir/out.html") + cannot_create + REASON("No such file or directory")},
      {Native(d + "/dir.html"), in, Native(d + "/dir.html") + cannot_create + REASON("Is a directory")},
      {Native(d + "/hard.html"), in, Native(d + "/hard.html") + cannot_create + same},
      {Native(d + "/./in.txt"), in, Native(d + "/./in.txt") + cannot_create + same},
  };
  for (const auto& c : cases) ExpectConvertFileFails(tmp.path(), c.output, c.input, c.message);
}

}  // namespace
}  // namespace marbrook
