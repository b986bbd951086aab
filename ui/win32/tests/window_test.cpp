// The Win32 main window: its frame and layout, its keys, and the convert
// command, whose button reaches ParCheck.

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rules/layout.h"
#include "rules/twips.h"
#include "win32/main_window.h"
#include "window_fixture.h"

namespace marbrook::win32::testing {
namespace {

const std::wstring kEmptyName = L"ファイル名を指定して下さい.";
const std::wstring kSameName = L"ファイル名が同じです.";
const std::wstring kQuestion = L"HTMLファイルに変換します.\r\nよろしいですか?";
const std::wstring kDone = L"HTMLファイルの変換が終了しました.";
// The question where the output is there already: it names it.
std::wstring ReplaceQuestion(const std::wstring& output) {
  return L"HTMLファイルに変換します.\r\n" + output + L" は既に存在します.\r\n上書きしますか?";
}

// A small Shift_JIS text: "<a> & ｶﾞ" and an address, CR LF.
const std::string kInput = "<a> & \xB6\xDE\r\nhttp://example.com/\r\n";

UINT Dpi(HWND window) {
  HDC dc = GetDC(window);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  ReleaseDC(window, dc);
  return static_cast<UINT>(dpi);
}

// A control's place in its window's client area.
RECT PlaceOf(HWND control) {
  RECT place{};
  GetWindowRect(control, &place);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

// The size of a control's caption in its own font, without the "&".
SIZE CaptionSize(HWND control) {
  wchar_t caption[64];
  GetWindowTextW(control, caption, 64);
  HDC dc = GetDC(control);
  const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
  RECT size{};
  DrawTextW(dc, caption, -1, &size, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return {size.right - size.left, size.bottom - size.top};
}

const int kLabelsAndBoxes[][2] = {
    {klblIFname, ktxtIFname}, {ControlIdOf("lblOFname"), ktxtOFname}, {ControlIdOf("Label1"), ktxtTitle}};

TEST_F(WindowTest, HasItsCaptionFixedFrameAndClientArea) {
  wchar_t caption[64];
  GetWindowTextW(window_, caption, 64);
  EXPECT_EQ(std::wstring(caption), L"Marbrook for Windows9x");

  const LONG_PTR style = GetWindowLongPtrW(window_, GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  EXPECT_NE(GetMenu(window_), nullptr);
}

// With a font small enough for the places in twips as they stand.
TEST_F(WindowTest, PlacesEveryControlInTwipsWhereTheFontFits) {
  TearDown();
  desktop_.font_pixels = 9;
  SetUp();
  const UINT dpi = Dpi(window_);
  RECT client{};
  GetClientRect(window_, &client);
  EXPECT_EQ(client.right, TwipsToPixels(window::kClientWidth, dpi));
  EXPECT_EQ(client.bottom, TwipsToPixels(window::kClientHeight, dpi));
  if (dpi == 96) {
    EXPECT_EQ(client.right, 393);
    EXPECT_EQ(client.bottom, 161);
  }
  // The buttons' places, in twips from the client area's corner.
  const RECT ok = PlaceOf(Control(kcmdOK));
  EXPECT_EQ(ok.left, TwipsToPixels(3360, dpi));
  EXPECT_EQ(ok.top, TwipsToPixels(1920, dpi));
  EXPECT_EQ(ok.right - ok.left, TwipsToPixels(1095, dpi));
  for (const auto& [label, box] : kLabelsAndBoxes) EXPECT_EQ(PlaceOf(Control(label)).left, TwipsToPixels(120, dpi));
}

// A wider font grows the whole layout by one factor, so that every caption
// shows whole: under Wine the system's font is IPA Gothic, wider than the
// font the places were drawn for, as Yu Gothic UI and Meiryo UI are.
TEST_F(WindowTest, EveryCaptionShowsWholeWithWiderFonts) {
  for (const int pixels : {0, 12, 16, 20}) {
    TearDown();
    desktop_.font_pixels = pixels;
    SetUp();
    const std::string what = pixels == 0 ? "the system's font" : std::to_string(pixels) + " px";
    const double dpi = Dpi(window_);
    RECT client{};
    GetClientRect(window_, &client);
    EXPECT_GE(client.right, TwipsToPixels(window::kClientWidth, dpi)) << what;
    // Window and controls alike: the client area keeps its proportions.
    const double scale = client.right / (window::kClientWidth * dpi / kTwipsPerInch);
    EXPECT_NEAR(client.bottom, window::kClientHeight * scale * dpi / kTwipsPerInch, 1) << what;
    EXPECT_NEAR(PlaceOf(Control(ktxtIFname)).left, 1440 * scale * dpi / kTwipsPerInch, 1) << what;
    EXPECT_NEAR(PlaceOf(Control(kcmdOK)).top, 1920 * scale * dpi / kTwipsPerInch, 1) << what;
    for (const auto& [label, box] : kLabelsAndBoxes) {
      const RECT l = PlaceOf(Control(label));
      const RECT b = PlaceOf(Control(box));
      EXPECT_GE(l.right - l.left, CaptionSize(Control(label)).cx) << what << " " << label;
      EXPECT_LE(l.right + TwipsToPixels(window::kLabelGap, dpi) - 1, b.left)
          << what << " " << label << ": touches its box";
      EXPECT_NEAR(l.top + l.bottom, b.top + b.bottom, 1) << what << " " << label << ": not level with its box";
    }
    for (const int button : {kcmdIBrows, kcmdOBrows, kcmdOK, kcmdCancel}) {
      const RECT place = PlaceOf(Control(button));
      EXPECT_LT(CaptionSize(Control(button)).cx, place.right - place.left) << what << " " << button;
    }
  }
}

TEST_F(WindowTest, IsCentredByHalvingWhatTheScreenLeaves) {
  const double dpi = Dpi(window_);
  RECT outer{};
  GetWindowRect(window_, &outer);
  EXPECT_EQ(outer.left, CentredPosition(GetSystemMetrics(SM_CXSCREEN), outer.right - outer.left, dpi));
  EXPECT_EQ(outer.top, CentredPosition(GetSystemMetrics(SM_CYSCREEN), outer.bottom - outer.top, dpi));
}

TEST_F(WindowTest, TabOrderAndAccessKeys) {
  EXPECT_EQ(GetFocus(), Control(ktxtIFname));
  const int order[] = {ktxtIFname, kcmdIBrows, ktxtOFname, kcmdOBrows, ktxtTitle, kcmdOK, kcmdCancel, ktxtIFname};
  for (std::size_t i = 1; i < std::size(order); ++i) {
    EXPECT_EQ(GetNextDlgTabItem(window_, Control(order[i - 1]), FALSE), Control(order[i])) << i;
  }
  Key(VK_TAB);
  EXPECT_EQ(GetFocus(), Control(kcmdIBrows));

  // A label's access key passes the focus to its box.
  AltKey(L't');
  EXPECT_EQ(GetFocus(), Control(ktxtTitle));
  AltKey(L'o');
  EXPECT_EQ(GetFocus(), Control(ktxtOFname));
  AltKey(L'i');
  EXPECT_EQ(GetFocus(), Control(ktxtIFname));
  EXPECT_TRUE(desktop_.shown.empty());
}

TEST_F(WindowTest, EnterInAnyBoxAndAltCConvert) {
  for (const int box : {ktxtIFname, ktxtOFname, ktxtTitle}) {
    SetFocus(Control(box));
    Key(VK_RETURN);
  }
  AltKey(L'c');
  EXPECT_EQ(desktop_.Texts(), std::vector<std::wstring>(4, kEmptyName));
}

TEST_F(WindowTest, EnterOnAnotherButtonPressesThatButton) {
  desktop_.dialog_answers.push_back({FakeDesktop::DialogAnswer::kCancel, {}});
  SetFocus(Control(kcmdIBrows));
  Key(VK_RETURN);
  EXPECT_EQ(desktop_.dialogs.size(), 1u);
  EXPECT_TRUE(desktop_.shown.empty());
}

TEST_F(WindowTest, EscEndsTheProgramWithoutAQuestion) {
  Fill(L"a.txt", L"a.html");
  Key(VK_ESCAPE);
  EXPECT_FALSE(WindowAlive());
  EXPECT_TRUE(desktop_.shown.empty());
  MSG quit;
  EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

TEST_F(WindowTest, QuitCommandsCloseTheWindow) {
  Press(kcmdCancel);
  EXPECT_FALSE(WindowAlive());
  TearDown();
  SetUp();
  Choose(kmnuExit);
  EXPECT_FALSE(WindowAlive());
  TearDown();
  SetUp();
  SendMessageW(window_, WM_CLOSE, 0, 0);
  EXPECT_FALSE(WindowAlive());
}

// The convert button reaches ParCheck; its cases are the rules' own.
TEST_F(WindowTest, TheConvertButtonRefusesThroughParCheck) {
  const std::wstring memo = InFolder(L"memo.txt");
  test::WriteFile(memo, kInput);
  const std::wstring other_case = InFolder(L"MEMO.TXT");
  Fill(memo, other_case);
  Press(kcmdOK);
  ASSERT_EQ(desktop_.shown.size(), 1u);
  EXPECT_EQ(desktop_.shown[0].kind, FakeDesktop::kWarning);
  EXPECT_EQ(desktop_.shown[0].text, kSameName);
  EXPECT_EQ(Text(ktxtIFname), memo);
  EXPECT_EQ(Text(ktxtOFname), other_case);
  EXPECT_EQ(test::ReadFile(memo), kInput);
}

TEST_F(WindowTest, NoLeavesEveryFileAsItWas) {
  const std::wstring memo = InFolder(L"memo.txt");
  const std::wstring page = InFolder(L"memo.html");
  test::WriteFile(memo, kInput);
  test::WriteFile(page, "old page");
  Fill(memo, page);
  desktop_.answer = false;
  Press(kcmdOK);
  ASSERT_EQ(desktop_.shown.size(), 1u);
  EXPECT_EQ(desktop_.shown[0].kind, FakeDesktop::kQuestion);
  EXPECT_EQ(desktop_.shown[0].text, ReplaceQuestion(page));
  EXPECT_FALSE(desktop_.shown[0].yes_by_default);
  EXPECT_FALSE(desktop_.shown[0].hourglass);
  EXPECT_EQ(test::ReadFile(page), "old page");
}

TEST_F(WindowTest, YesConvertsTheSampleByteForByteAndKeepsTheBoxes) {
  const std::wstring page = InFolder(L"memo.html");
  test::WriteFile(page, "old page");
  // The sample's page carries its own name as its title.
  Fill(SourcePath(L"samples/memo.txt"), page, L"memo.html");
  desktop_.answer = true;
  Press(kcmdOK);
  ASSERT_EQ(desktop_.shown.size(), 2u);
  EXPECT_EQ(desktop_.shown[0].text, ReplaceQuestion(page));
  EXPECT_EQ(desktop_.shown[1].kind, FakeDesktop::kInformation);
  EXPECT_EQ(desktop_.shown[1].text, kDone);
  EXPECT_FALSE(desktop_.shown[1].hourglass);
  EXPECT_EQ(test::ReadFile(page), test::ReadFile(SourcePath(L"samples/memo.expected.html")));
  EXPECT_EQ(Text(ktxtOFname), page);
  EXPECT_EQ(Text(ktxtTitle), L"memo.html");

  // Again, with the boxes as they are, the page new this time.
  DeleteFileW(page.c_str());
  Press(kcmdOK);
  ASSERT_EQ(desktop_.shown.size(), 4u);
  EXPECT_EQ(desktop_.shown[2].text, kQuestion);
  EXPECT_TRUE(desktop_.shown[2].yes_by_default);
  EXPECT_EQ(test::ReadFile(page), test::ReadFile(SourcePath(L"samples/memo.expected.html")));
}

// The File menu's check entry: the window starts as it was last left, and
// the page follows it, in UTF-8 with the ～ a browser shows for 81 60.
TEST_F(WindowTest, TheUtf8EntryIsKeptAndThePageFollowsIt) {
  const auto checked = [this] { return (GetMenuState(GetMenu(window_), kmnuUtf8, MF_BYCOMMAND) & MF_CHECKED) != 0; };
  EXPECT_FALSE(checked()) << "off until the user turns it on";
  const std::wstring memo = InFolder(L"memo.txt");
  const std::wstring page = InFolder(L"memo.html");
  test::WriteFile(memo, "\x83\x81\x83\x82\x81\x60\r\n");
  desktop_.answer = true;
  Choose(kmnuUtf8);
  EXPECT_TRUE(checked());
  EXPECT_EQ(desktop_.settings, (std::map<std::wstring, bool>{{L"utf8_page", true}}));
  Fill(memo, page);
  Press(kcmdOK);
  EXPECT_NE(test::ReadFile(page).find("メモ～<br>"), std::string::npos);

  // The next window starts checked; turned off, it writes Shift_JIS again.
  DestroyWindow(window_);
  Pump();
  MSG quit;
  while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  window_ = CreateMainWindow(GetModuleHandleW(nullptr), desktop_);
  ASSERT_NE(window_, nullptr);
  EXPECT_TRUE(checked());
  Choose(kmnuUtf8);
  EXPECT_FALSE(checked());
  Fill(memo, page);
  Press(kcmdOK);
  EXPECT_NE(test::ReadFile(page).find("\x83\x81\x83\x82\x81\x60<br>"), std::string::npos);
}

// The system's own keeps a setting where the next run finds it.
TEST(SystemDesktopTest, KeepsASettingUnderTheUsersKey) {
  Desktop& desktop = SystemDesktop();
  const std::wstring name = L"test_setting";
  EXPECT_TRUE(desktop.Setting(name, true));
  EXPECT_FALSE(desktop.Setting(name, false));
  desktop.KeepSetting(name, true);
  EXPECT_TRUE(desktop.Setting(name, false));
  desktop.KeepSetting(name, false);
  EXPECT_FALSE(desktop.Setting(name, true));
  RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Marbrook", name.c_str());
}

TEST_F(WindowTest, AJapaneseTitleAndNamesReachThePage) {
  const std::wstring memo = InFolder(L"メモ.txt");
  const std::wstring page = InFolder(L"メモ.html");
  test::WriteFile(memo, kInput);
  Fill(memo, page, L"題名");
  desktop_.answer = true;
  Press(kcmdOK);
  ASSERT_EQ(desktop_.Texts(), (std::vector<std::wstring>{kQuestion, kDone}));
  // 題名 in Shift_JIS.
  EXPECT_NE(test::ReadFile(page).find("<title>\x91\xE8\x96\xBC</title>"), std::string::npos);
}

TEST_F(WindowTest, AFailingConversionIsShownAndTheWindowStays) {
  const std::wstring memo = InFolder(L"memo.txt");
  test::WriteFile(memo, kInput);
  const std::wstring page = InFolder(L"no folder\\memo.html");
  Fill(memo, page, L"t");
  desktop_.answer = true;
  Press(kcmdOK);
  ASSERT_EQ(desktop_.shown.size(), 2u);
  EXPECT_EQ(desktop_.shown[1].kind, FakeDesktop::kWarning);
  // The failure names the page.
  EXPECT_NE(desktop_.shown[1].text.find(L"memo.html"), std::wstring::npos) << Utf8(desktop_.shown[1].text);
  EXPECT_FALSE(desktop_.shown[1].hourglass);
  EXPECT_NE(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
  EXPECT_TRUE(WindowAlive());
  EXPECT_EQ(Text(ktxtIFname), memo);
  EXPECT_EQ(Text(ktxtOFname), page);
  EXPECT_EQ(Text(ktxtTitle), L"t");
}

// Files dropped from Explorer: the first one's path goes into the input box.
TEST_F(WindowTest, ADroppedFileFillsTheInputBox) {
  const std::wstring names = L"C:\\文書\\メモ.txt" + std::wstring(1, L'\0') + L"C:\\b.txt" + std::wstring(2, L'\0');
  HGLOBAL drop = GlobalAlloc(GHND, sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
  auto* files = static_cast<DROPFILES*>(GlobalLock(drop));
  files->pFiles = sizeof(DROPFILES);
  files->fWide = TRUE;
  std::copy(names.begin(), names.end(), reinterpret_cast<wchar_t*>(files + 1));
  GlobalUnlock(drop);
  SendMessageW(window_, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
  EXPECT_EQ(Text(ktxtIFname), L"C:\\文書\\メモ.txt");
  EXPECT_EQ(Text(ktxtOFname), L"");
  EXPECT_TRUE(desktop_.shown.empty());
}

}  // namespace
}  // namespace marbrook::win32::testing
