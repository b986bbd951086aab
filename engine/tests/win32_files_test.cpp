// The file names and the files on Windows, beyond what every platform shares
// (files_test.cpp, which holds every platform's rows of the LongFileName
// table): short names, another case and "/" naming one file, read-only
// files, devices and long paths.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "marbrook/engine.h"
#include "platform.h"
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

  const std::string cannot_create = ": 出力ファイルを作成できません: ";
  const std::string same = cannot_create + "入力ファイルと同じファイルです";
  const std::string short_in = ShortName(d + "\\in.txt");
  struct {
    std::string output;
    std::string message;  // the reason follows where it ends in ": "
  } const cases[] = {
      {d + "\\locked.html", d + "\\locked.html" + cannot_create},
      {d + "\\IN.TXT", d + "\\IN.TXT" + same},
      {short_in, short_in + same},
      {d + "/in.txt", d + "/in.txt" + same},
  };
  for (const auto& c : cases) ExpectConvertFileFails(tmp.path(), c.output, d + "\\in.txt", c.message);
  SetAttributes(tmp.path() / "locked.html", FILE_ATTRIBUTE_NORMAL);
}

// A page that replaces an old one keeps its attributes, and takes the old
// one's name in one rename by its handle, in the folder held.
TEST(ConvertFile, AnOldPageKeepsItsAttributes) {
  TempDir tmp;
  const std::string d = Utf8(tmp.path());
  WriteFile(tmp.path() / "in.txt", "a&b");
  WriteFile(tmp.path() / "page.html", "old");
  SetAttributes(tmp.path() / "page.html", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
  ConvertFile(d + "\\page.html", d + "\\in.txt", "T");
  EXPECT_NE(test::ReadFile(tmp.path() / "page.html").find("a&amp;b<br>"), std::string::npos);
  EXPECT_NE(::GetFileAttributesW((tmp.path() / "page.html").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(test::Names(tmp.path()), (std::set<std::string>{"in.txt", "page.html"}));
}

// A process ended between clearing its temporary's mark and the rename
// leaves the temporary: a later page in its folder takes it away, but not
// one that a running process holds, nor a file of another pattern.
TEST(ConvertFile, APageTakesAwayTheTemporariesThatAnEndedProcessLeftInItsFolder) {
  TempDir tmp;
  const std::string d = Utf8(tmp.path());
  WriteFile(tmp.path() / "in.txt", "a&b");
  for (const char* name : {"~mb0123abcd.tmp", "~mbheld0000.tmp", "~mbshort.tmp", "~mb0123ABCD.txt"}) {
    WriteFile(tmp.path() / name, "left");
  }
  const HANDLE held = ::CreateFileW((tmp.path() / "~mbheld0000.tmp").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ConvertFile(d + "\\page.html", d + "\\in.txt", "T");
  ::CloseHandle(held);
  EXPECT_EQ(test::Names(tmp.path()),
            (std::set<std::string>{"in.txt", "page.html", "~mbheld0000.tmp", "~mbshort.tmp", "~mb0123ABCD.txt"}));
}

TEST(IsDeviceName, ReservedNamesInEveryFormAndDevicePaths) {
  for (const char* name : {"CON", "con", "aux.txt", "Nul.tar.gz", "PRN.", "con..", "com1", "COM9.txt", "lpt1 ",
                           "LPT3 .txt", "com\u00b9.txt", "C:\\doc\\aux.txt", "C:/doc/Com1.html", "C:con.txt",
                           "\\\\server\\share\\nul", "aux:", "\\\\.\\C:", "//./PhysicalDrive0", "\\\\.\\pipe\\x"}) {
    EXPECT_TRUE(IsDeviceName(name)) << name;
  }
  for (const char* name : {"", "console.txt", "con1.txt", "com0", "com10.txt", "lpt", "auxiliary", "xnul.txt",
                           "memo.con", "C:\\con\\memo.txt", "\\\\?\\C:\\memo.txt", "\\\\server\\con\\memo.txt"}) {
    EXPECT_FALSE(IsDeviceName(name)) << name;
  }
}

// A device is neither read nor written, whatever the folder; no box of
// the program gets so far, but the engine holds to it on its own.
TEST(ConvertFile, DevicesAreNeitherReadNorWritten) {
  TempDir tmp;
  const std::string d = Utf8(tmp.path());
  WriteFile(tmp.path() / "in.txt", "input");
  EXPECT_FALSE(FileExists("NUL"));
  EXPECT_FALSE(FileExists(d + "\\aux.txt"));
  const std::string device = ": デバイスの名前です";
  ExpectConvertFileFails(tmp.path(), d + "\\out.html", "nul.txt", "nul.txt: 入力ファイルを開けません" + device);
  ExpectConvertFileFails(tmp.path(), d + "\\Con.html", d + "\\in.txt",
                         d + "\\Con.html: 出力ファイルを作成できません" + device);
  EXPECT_THROW(ConvertFile(d + "\\Con.html", d + "\\in.txt", "T"), PageRefused);
  EXPECT_EQ(PageRefusal(d + "\\aux.html"), "デバイスの名前です");
  for (const std::string& page : {d + "\\in.html", d + "\\in.txt", d, d + "\\no\\such\\page.html"}) {
    EXPECT_EQ(PageRefusal(page), "") << page;
  }
}

// Names of one folder as NTFS compares them: ordinal, its case ignored
// by the system's upper-case table, not by a language's rules.
TEST(CompareNames, IgnoresCaseAsTheFileSystemDoes) {
  struct {
    const char* a;
    const char* b;
    int order;  // its sign
  } const cases[] = {
      {"A.html", "a.html", 0},       {"memo.HTML", "MEMO.html", 0}, {"Ä.html", "ä.html", 0},
      {"Ａ.html", "ａ.html", 0},  // full-width A and a
      {"a.html", "b.html", -1},      {"B.html", "a.html", 1},       {"straße", "STRASSE", 1},
      {"memo.html", "memo.html ", -1},
  };
  for (const auto& c : cases) {
    const int order = CompareNames(c.a, c.b);
    EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " " << c.b;
  }
}

// Makes a Unix symbolic link, under Wine, to a file that is there: false
// on Windows itself. Wine starts a Unix program without a process to wait
// on, so the link is waited for.
bool MakeUnixLink(const std::wstring& target, const std::wstring& link, const fs::path& directory) {
  std::wstring command = L"/bin/ln -s " + target + L" " + link;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, directory.c_str(), &startup,
                        &process)) {
    return false;
  }
  for (const HANDLE h : {process.hThread, process.hProcess}) {
    if (h != nullptr) ::CloseHandle(h);
  }
  for (int tries = 0; tries < 1000; ++tries) {
    if (::GetFileAttributesW((directory / link).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    ::Sleep(10);
  }
  return false;
}

// The user's own link is followed: it stays, and the file it leads to gets
// the page. Wine makes no reparse points, but shows a Unix link as the
// system's own, followed unseen; another user's cannot be shown here.
TEST(ConvertFile, TheUsersOwnLinkStaysAndItsFileGetsThePage) {
  TempDir tmp;
  const std::string d = Utf8(tmp.path());
  WriteFile(tmp.path() / "in.txt", "a&b");
  fs::create_directory(tmp.path() / "real");
  WriteFile(tmp.path() / "real" / "page.html", "old");
  if (!MakeUnixLink(L"real/page.html", L"link.html", tmp.path())) GTEST_SKIP() << "no Unix link under this system";
  EXPECT_EQ(PageRefusal(d + "\\link.html"), "");
  ConvertFile(d + "\\link.html", d + "\\in.txt", "T");
  const std::string page = test::ReadFile(tmp.path() / "real" / "page.html");
  EXPECT_NE(page.find("a&amp;b<br>"), std::string::npos) << page;
  EXPECT_EQ(test::ReadFile(tmp.path() / "link.html"), page) << "the link was replaced";
  EXPECT_EQ(test::Names(tmp.path() / "real"), std::set<std::string>{"page.html"});
}

// A page whose own name the volume does not take fails before a byte is
// converted, with the system's reason, not after, at the rename.
TEST(ConvertFile, APageNameTooLongForTheVolumeFailsFirst) {
  TempDir tmp;
  const std::string d = Utf8(tmp.path());
  WriteFile(tmp.path() / "in.txt", "input");
  const std::string page = d + "\\" + std::string(251, 'p') + ".html";
  ExpectConvertFileFails(tmp.path(), page, d + "\\in.txt",
                         page + ": 出力ファイルを作成できません: " + platform::Reason(ERROR_FILENAME_EXCED_RANGE));
}

// Beyond MAX_PATH the engine names its files in the "\\?\" form, so that
// they work also where the system's long-path setting is off.
TEST(LongPaths, FilesBeyondMaxPathAreConvertedAndNamed) {
  TempDir tmp;
  std::wstring dir = tmp.path().wstring();
  while (dir.size() < 300) {
    dir += L"\\" + std::wstring(100, L'f');
    ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + dir).c_str(), nullptr)) << ::GetLastError();
  }
  const fs::path long_dir(L"\\\\?\\" + dir);
  WriteFile(long_dir / L"Memo.txt", "a&b");
  const std::string d = Utf8(fs::path(dir));
  ASSERT_GT(d.size() + std::string("\\memo.html").size(), std::size_t{MAX_PATH});

  EXPECT_TRUE(FileExists(d + "\\memo.txt"));
  EXPECT_EQ(LongFileName(d + "\\memo.txt"), d + "\\Memo.txt");
  EXPECT_TRUE(SameFile(d + "\\memo.txt", d + "/MEMO.TXT"));
  ConvertFile(d + "\\memo.html", d + "\\memo.txt", "t");
  EXPECT_NE(test::ReadFile(long_dir / L"memo.html").find("a&amp;b<br>"), std::string::npos);
  // And again, over the page it wrote.
  ConvertFile(d + "/memo.html", d + "/memo.txt", "t");
  std::set<std::wstring> names;
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW((long_dir / L"*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do {
    if (found.cFileName[0] != L'.') names.insert(found.cFileName);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  EXPECT_EQ(names, (std::set<std::wstring>{L"Memo.txt", L"memo.html"}));
}

}  // namespace
}  // namespace marbrook
