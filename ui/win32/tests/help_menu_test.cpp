// The Help menu: the help document beside the program under the program's
// present name, the home page and the About box's texts.

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/utf16.h"
#include "marbrook/build_info.h"
#include "win32/main_window.h"
#include "window_fixture.h"

namespace marbrook::win32::testing {
namespace {

const std::wstring kNoDocument = L"ドキュメントファイルが見つかりません.";

TEST_F(WindowTest, HelpOpensTheDocumentOfTheProgramsPresentName) {
  // A renamed program looks for the document of its new name, in capitals.
  desktop_.executable = InFolder(L"conv.exe");
  test::WriteFile(InFolder(L"marbrook.TXT"), "help");
  Choose(kmnuDoc);
  EXPECT_EQ(desktop_.Texts(), std::vector<std::wstring>{kNoDocument});
  EXPECT_TRUE(desktop_.opened.empty());

  test::WriteFile(InFolder(L"conv.TXT"), "help");
  desktop_.shown.clear();
  Choose(kmnuDoc);
  EXPECT_TRUE(desktop_.shown.empty());
  EXPECT_EQ(desktop_.opened, std::vector<std::wstring>{InFolder(L"conv.TXT")});

  // Where text files open with this very program, which would convert the
  // document, Notepad shows it.
  desktop_.text_opens_with_this_program = true;
  Choose(kmnuDoc);
  EXPECT_EQ(desktop_.notepad, std::vector<std::wstring>{InFolder(L"conv.TXT")});
  EXPECT_EQ(desktop_.opened.size(), 1u);

  // A folder of that name is no document.
  desktop_.executable = InFolder(L"sub.dir\\tool.v2.exe");
  CreateDirectoryW(InFolder(L"sub.dir").c_str(), nullptr);
  CreateDirectoryW(InFolder(L"sub.dir\\tool.v2.TXT").c_str(), nullptr);
  Choose(kmnuDoc);
  EXPECT_EQ(desktop_.Texts(), std::vector<std::wstring>{kNoDocument});
  EXPECT_EQ(desktop_.opened.size(), 1u);
}

TEST_F(WindowTest, HomePageIsOpenedAsItIs) {
  Choose(kmnuWeb);
  EXPECT_EQ(desktop_.opened, std::vector<std::wstring>{ToUtf16(build::kHomePage)});
  EXPECT_TRUE(desktop_.shown.empty());
}

TEST_F(WindowTest, AboutShowsTitleVersionCopyrightAndTheWindowsIcon) {
  Choose(kmnuAbout);
  ASSERT_EQ(desktop_.about.size(), 1u);
  const FakeDesktop::AboutCall& call = desktop_.about[0];
  EXPECT_EQ(call.owner, window_);
  EXPECT_EQ(call.application_text, L"Marbrookのバージョン情報#Marbrook Ver.0.21");
  EXPECT_EQ(call.other_text, ToUtf16(build::kCopyright));
  EXPECT_NE(call.icon, nullptr);
  EXPECT_EQ(call.icon, reinterpret_cast<HICON>(SendMessageW(window_, WM_GETICON, ICON_BIG, 0)));
}

// The program's version information, which this test carries too: what
// Explorer shows of the file, the same as the About box.
TEST(VersionInformation, GivesVersionCopyrightAndProductName) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  DWORD ignored = 0;
  std::vector<char> info(GetFileVersionInfoSizeW(self, &ignored));
  ASSERT_FALSE(info.empty());
  ASSERT_TRUE(GetFileVersionInfoW(self, 0, static_cast<DWORD>(info.size()), info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT size = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &size));
  EXPECT_EQ(fixed->dwFileVersionMS, (0u << 16) | 21u);
  EXPECT_EQ(fixed->dwFileVersionLS, 15u << 16);
  const auto text = [&info](const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\041104B0\\") + name;
    if (!VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length)) return std::wstring();
    return std::wstring(value);
  };
  EXPECT_EQ(text(L"FileVersion"), L"0.21.15");
  EXPECT_EQ(text(L"LegalCopyright"), ToUtf16(build::kCopyright));
  EXPECT_EQ(text(L"ProductName"), ToUtf16(build::kTitle));
}

TEST(ExecutablePath, IsTheRunningProgramsFile) {
  const std::wstring path = SystemDesktop().ExecutablePath();
  wchar_t expected[MAX_PATH];
  GetModuleFileNameW(nullptr, expected, MAX_PATH);
  EXPECT_EQ(path, expected);
  EXPECT_EQ(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

}  // namespace
}  // namespace marbrook::win32::testing
