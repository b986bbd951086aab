// BrowseInput and BrowseOutput through the window's one file-dialog object:
// the settings each sets, those carried from one use to the next, and the
// system's own dialogs answered from the test.

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/texts.h"
#include "common/utf16.h"
#include "win32/main_window.h"
#include "window_fixture.h"

namespace marbrook::win32::testing {
namespace {

using Answer = FakeDesktop::DialogAnswer;

// A list of NUL-separated texts, the literal's own NUL left out.
template <std::size_t N>
std::wstring List(const wchar_t (&text)[N]) {
  return std::wstring(text, N - 1);
}

const std::wstring kOpenFilter = List(L"Text(*.txt;*.doc)\0*.txt;*.doc\0All Files(*.*)\0*.*\0\0");
const std::wstring kSaveFilter = List(L"Hyper Text(*.htm;*.html)\0*.htm;*.html\0All Files(*.*)\0*.*\0\0");

class FileDialogTest : public WindowTest {
 protected:
  const FakeDesktop::DialogRequest& Last() const { return desktop_.dialogs.back(); }
  void Then(Answer::Kind what, const std::wstring& path = L"") { desktop_.dialog_answers.push_back({what, path}); }
};

TEST_F(FileDialogTest, OpenTakesTheInputBoxAndGivesItTheChosenPath) {
  Then(Answer::kAccept, L"C:\\data\\memo.txt");
  Press(kcmdIBrows);
  ASSERT_EQ(desktop_.dialogs.size(), 1u);
  EXPECT_FALSE(Last().save);
  EXPECT_EQ(Last().file_name, L"");
  EXPECT_EQ(Last().filter, kOpenFilter);
  EXPECT_EQ(Last().default_ext, L"");
  EXPECT_FALSE(Last().flags & (OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST));
  // The input is only read: no read-only check box.
  EXPECT_TRUE(Last().flags & OFN_HIDEREADONLY);
  EXPECT_EQ(Text(ktxtIFname), L"C:\\data\\memo.txt");

  // From the menu, the box's text as it is; a cancel changes nothing.
  Type(ktxtIFname, L"rel\\a b.txt");
  Then(Answer::kCancel);
  Choose(kmnuIBrows);
  EXPECT_EQ(Last().file_name, L"rel\\a b.txt");
  EXPECT_EQ(Text(ktxtIFname), L"rel\\a b.txt");
  // A failed dialog counts as accepted with the name it had.
  Type(ktxtIFname, L"");
  Then(Answer::kFail);
  Press(kcmdIBrows);
  EXPECT_EQ(Text(ktxtIFname), L"");
  EXPECT_TRUE(desktop_.shown.empty());
}

TEST_F(FileDialogTest, SaveProposesANameFromTheBoxes) {
  struct Case {
    std::wstring input;
    std::wstring output;
    std::wstring proposed;
  };
  const Case cases[] = {
      {L"C:\\data\\memo.txt", L"", L"C:\\data\\memo.html"},
      {L"memo", L"", L"memo.html"},
      // The file's own last full stop, not a folder's.
      {L"C:\\web.old\\memo.txt", L"", L"C:\\web.old\\memo.html"},
      {L"\\\\server.x\\share\\a.b.txt", L"", L"\\\\server.x\\share\\a.b.html"},
      {L"C:\\data\\memo.txt", L"D:\\out.htm", L"D:\\out.htm"},
      {L"C:\\data\\memo.txt", L" ", L" "},
  };
  for (const Case& c : cases) {
    Fill(c.input, c.output);
    Then(Answer::kCancel);
    Press(kcmdOBrows);
    EXPECT_TRUE(Last().save);
    EXPECT_EQ(Last().file_name, c.proposed) << Utf8(c.input) << " / " << Utf8(c.output);
    EXPECT_EQ(Last().filter, kSaveFilter);
    EXPECT_EQ(Last().default_ext, L"html");
    EXPECT_TRUE(Last().flags & OFN_OVERWRITEPROMPT);
    EXPECT_EQ(Text(ktxtOFname), c.output);
  }
  Fill(L"C:\\data\\memo.txt", L"");
  Then(Answer::kAccept, L"C:\\pages\\memo.html");
  Choose(kmnuOBrows);
  EXPECT_EQ(Text(ktxtOFname), L"C:\\pages\\memo.html");
}

// Windows does not always give the activation back after a dialog: after
// the Save dialog's question about an existing file no window is active, and
// what the user types next goes nowhere. The window takes it back itself,
// with the focus where it was.
TEST_F(FileDialogTest, TheWindowIsActiveAgainWithItsFocusAfterADialog) {
  HWND elsewhere = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
  desktop_.while_dialog_open = [elsewhere] { SetForegroundWindow(elsewhere); };
  for (const int button : {kcmdOBrows, kcmdIBrows}) {
    desktop_.dialog_answers.push_back({FakeDesktop::DialogAnswer::kAccept, InFolder(L"memo.html")});
    SetFocus(Control(button));
    Key(VK_RETURN);
    EXPECT_EQ(GetActiveWindow(), window_) << button;
    EXPECT_EQ(GetFocus(), Control(button)) << button;
  }
  DestroyWindow(elsewhere);
}

TEST_F(FileDialogTest, SettingsCarryFromOneUseToTheNext) {
  // Both boxes empty before any dialog: no name.
  Then(Answer::kCancel);
  Press(kcmdOBrows);
  EXPECT_EQ(Last().file_name, L"");

  Then(Answer::kAccept, L"C:\\data\\memo.txt");
  Press(kcmdIBrows);
  // The Open dialog now has the Save dialog's default extension.
  EXPECT_EQ(Last().default_ext, L"html");
  EXPECT_FALSE(Last().flags & OFN_OVERWRITEPROMPT);

  // Both boxes emptied: the name of the last dialog stays.
  Fill(L"", L"");
  Then(Answer::kCancel);
  Press(kcmdOBrows);
  EXPECT_EQ(Last().file_name, L"C:\\data\\memo.txt");
  EXPECT_EQ(Text(ktxtOFname), L"");
  // A failed Save dialog gives the box the name the object holds.
  Then(Answer::kFail);
  Press(kcmdOBrows);
  EXPECT_EQ(Text(ktxtOFname), L"C:\\data\\memo.txt");

  // The Open dialog always starts from its box, empty or not.
  Fill(L"", L"");
  Then(Answer::kCancel);
  Press(kcmdIBrows);
  EXPECT_EQ(Last().file_name, L"");
}

// The system's dialogs, answered by a timer of the test's thread that finds
// them and presses their buttons. What each showed is told by its class and
// owner, never by how it looks.
struct SystemDialogs {
  static inline std::vector<WPARAM> answers;  // the buttons to press, in turn
  static inline int seen = 0;
  static inline HWND last = nullptr;

  static BOOL CALLBACK Find(HWND window, LPARAM found) {
    wchar_t kind[16];
    GetClassNameW(window, kind, 16);
    // The one that takes input: a dialog waiting on its own question does not.
    if (IsWindowVisible(window) && IsWindowEnabled(window) && std::wstring(kind) == L"#32770") *reinterpret_cast<HWND*>(found) = window;
    return TRUE;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &Find, reinterpret_cast<LPARAM>(&dialog));
    if (dialog == nullptr || dialog == last) return;
    last = dialog;
    ++seen;
    if (answers.empty()) {
      ADD_FAILURE() << "a dialog nobody expected";
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    PostMessageW(dialog, WM_COMMAND, answers.front(), 0);
    answers.erase(answers.begin());
  }
};

class SystemFileDialogTest : public WindowTest {
 protected:
  void SetUp() override {
    desktop_.system_dialogs = true;
    WindowTest::SetUp();
    SystemDialogs::seen = 0;
    SystemDialogs::last = nullptr;
    timer_ = SetTimer(nullptr, 0, 100, &SystemDialogs::Tick);
  }
  void TearDown() override {
    KillTimer(nullptr, timer_);
    EXPECT_TRUE(SystemDialogs::answers.empty());
    SystemDialogs::answers.clear();
    WindowTest::TearDown();
  }
  UINT_PTR timer_ = 0;
};

TEST_F(SystemFileDialogTest, OpenTakesAMissingNameWithoutAQuestion) {
  const std::wstring missing = InFolder(L"missing.txt");
  Type(ktxtIFname, missing);
  SystemDialogs::answers = {IDOK};
  Press(kcmdIBrows);
  EXPECT_EQ(SystemDialogs::seen, 1);
  EXPECT_EQ(Text(ktxtIFname), missing);
}

TEST_F(SystemFileDialogTest, SaveAsksBeforeAnExistingFileAndCancelKeepsTheBox) {
  const std::wstring page = InFolder(L"memo.html");
  test::WriteFile(page, "old page");
  Type(ktxtOFname, page);
  // The dialog, then its question about the existing file; afterwards the
  // window is active again, with the focus on the button, where the user
  // left it.
  SystemDialogs::answers = {IDOK, IDYES};
  SetFocus(Control(kcmdOBrows));
  Key(VK_RETURN);
  EXPECT_EQ(SystemDialogs::seen, 2);
  EXPECT_EQ(Text(ktxtOFname), page);
  EXPECT_EQ(test::ReadFile(page), "old page");
  EXPECT_EQ(GetActiveWindow(), window_);
  EXPECT_EQ(GetFocus(), Control(kcmdOBrows));

  // Converting to it asks the convert question only: the dialog asked
  // about the file already.
  test::WriteFile(InFolder(L"memo.txt"), "memo\r\n");
  Type(ktxtIFname, InFolder(L"memo.txt"));
  Press(kcmdOK);
  EXPECT_EQ(desktop_.Texts(), std::vector<std::wstring>{ToUtf16(text::kConvertQuestion)});
  EXPECT_EQ(test::ReadFile(page), "old page") << "the answer was No";

  Type(ktxtOFname, L"");
  Type(ktxtIFname, InFolder(L"memo.txt"));
  SystemDialogs::seen = 0;
  SystemDialogs::last = nullptr;
  SystemDialogs::answers = {IDCANCEL};
  Press(kcmdOBrows);
  EXPECT_EQ(SystemDialogs::seen, 1);
  EXPECT_EQ(Text(ktxtOFname), L"");
}

}  // namespace
}  // namespace marbrook::win32::testing
