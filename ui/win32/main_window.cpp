#include "main_window.h"

#include <commctrl.h>

#include <exception>
#include <memory>
#include <string>

#include "file_dialogs.h"
#include "desktop.h"
#include "marbrook/build_info.h"
#include "marbrook/engine.h"
#include "resource_ids.h"
#include "twips.h"
#include "wide_text.h"

namespace marbrook::win32 {
namespace {

constexpr wchar_t kClassName[] = L"MarbrookMainWindow";
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

// A control's place in twips, from the top left corner of the client area.
struct Place {
  int left;
  int top;
  int width;
  int height;
};

// The window's state, reached from its handle.
struct frmQuelm {
  HWND hwnd = nullptr;
  Desktop* desktop = nullptr;
  UINT dpi = 96;
  HFONT font = nullptr;
  HICON icon_big = nullptr;
  HICON icon_small = nullptr;
  // While converting the pointer is the hourglass.
  bool converting = false;
  // The control that had the focus when the window was last deactivated.
  HWND focus = nullptr;

  HWND lblIFname = nullptr;
  HWND txtIFname = nullptr;
  HWND cmdIBrows = nullptr;
  HWND lblOFname = nullptr;
  HWND txtOFname = nullptr;
  HWND cmdOBrows = nullptr;
  HWND Label1 = nullptr;
  HWND txtTitle = nullptr;
  HWND cmdOK = nullptr;
  HWND cmdCancel = nullptr;
  std::unique_ptr<CommonDialog> cdlFOpen;

  ~frmQuelm() {
    if (font != nullptr) DeleteObject(font);
    if (icon_big != nullptr) DestroyIcon(icon_big);
    if (icon_small != nullptr) DestroyIcon(icon_small);
  }
};

// What CreateWindowExW carries to WM_NCCREATE.
struct Creation {
  std::unique_ptr<frmQuelm> state;
};

frmQuelm* StateOf(HWND hwnd) { return reinterpret_cast<frmQuelm*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

// ---------------------------------------------------------------------------
// DPI: the calls that know a window's own DPI exist from Windows 10 on;
// before, every window has the system's.

template <typename Function>
Function User32(const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

UINT SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

UINT WindowDpi(HWND hwnd) {
  static const auto get_dpi = User32<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
  const UINT dpi = get_dpi != nullptr ? get_dpi(hwnd) : 0;
  return dpi != 0 ? dpi : SystemDpi();
}

RECT OuterRect(const RECT& client, UINT dpi) {
  static const auto adjust = User32<BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
  RECT outer = client;
  if (adjust != nullptr) {
    adjust(&outer, kStyle, TRUE, kExStyle, dpi);
  } else {
    AdjustWindowRectEx(&outer, kStyle, TRUE, kExStyle);
  }
  return outer;
}

// The system's message font at `dpi`.
HFONT MessageFont(UINT dpi) {
  static const auto metrics_for_dpi =
      User32<BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT)>("SystemParametersInfoForDpi");
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (metrics_for_dpi != nullptr && metrics_for_dpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) {
    return CreateFontIndirectW(&metrics.lfMessageFont);
  }
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  }
  metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi),
                                          static_cast<int>(SystemDpi()));
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

int Pixels(int twips, UINT dpi) { return TwipsToPixels(twips, dpi); }

// ---------------------------------------------------------------------------
// Layout, in tab order.

constexpr Place kIFnameLabel{120, 240, 1170, 180};
constexpr Place kIFnameBox{1440, 120, 3375, 375};
constexpr Place kIBrowsButton{4920, 120, 855, 375};
constexpr Place kOFnameLabel{120, 840, 1245, 180};
constexpr Place kOFnameBox{1440, 720, 3375, 375};
constexpr Place kOBrowsButton{4920, 720, 855, 375};
constexpr Place kTitleLabel{120, 1440, 840, 180};
constexpr Place kTitleBox{1440, 1320, 3375, 375};
constexpr Place kOKButton{3360, 1920, 1095, 375};
constexpr Place kCancelButton{4680, 1920, 1095, 375};

void SetPlace(HWND control, const Place& place, UINT dpi) {
  MoveWindow(control, Pixels(place.left, dpi), Pixels(place.top, dpi), Pixels(place.width, dpi),
             Pixels(place.height, dpi), TRUE);
}

// A label takes the size of its caption in its font, from its place.
void SetLabelPlace(HWND label, const Place& place, UINT dpi, HFONT font) {
  wchar_t caption[64];
  GetWindowTextW(label, caption, static_cast<int>(std::size(caption)));
  HDC dc = GetDC(label);
  const HGDIOBJ old = SelectObject(dc, font);
  RECT size{};
  DrawTextW(dc, caption, -1, &size, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  MoveWindow(label, Pixels(place.left, dpi), Pixels(place.top, dpi), size.right - size.left, size.bottom - size.top,
             TRUE);
}

void Layout(frmQuelm& w, UINT dpi) {
  w.dpi = dpi;
  HFONT old_font = w.font;
  w.font = MessageFont(dpi);
  for (HWND child = GetWindow(w.hwnd, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(w.font), FALSE);
  }
  if (old_font != nullptr) DeleteObject(old_font);

  SetLabelPlace(w.lblIFname, kIFnameLabel, dpi, w.font);
  SetPlace(w.txtIFname, kIFnameBox, dpi);
  SetPlace(w.cmdIBrows, kIBrowsButton, dpi);
  SetLabelPlace(w.lblOFname, kOFnameLabel, dpi, w.font);
  SetPlace(w.txtOFname, kOFnameBox, dpi);
  SetPlace(w.cmdOBrows, kOBrowsButton, dpi);
  SetLabelPlace(w.Label1, kTitleLabel, dpi, w.font);
  SetPlace(w.txtTitle, kTitleBox, dpi);
  SetPlace(w.cmdOK, kOKButton, dpi);
  SetPlace(w.cmdCancel, kCancelButton, dpi);
}

// The client area's size in pixels at the window's DPI. A menu bar that
// wraps makes the frame taller than the system computed, so the size is
// checked once the window has it and mended.
void SizeWindow(frmQuelm& w) {
  const RECT client{0, 0, Pixels(kClientWidthTwips, w.dpi), Pixels(kClientHeightTwips, w.dpi)};
  const RECT outer = OuterRect(client, w.dpi);
  SetWindowPos(w.hwnd, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT now{};
  GetClientRect(w.hwnd, &now);
  const int wider = client.right - now.right;
  const int taller = client.bottom - now.bottom;
  if (wider == 0 && taller == 0) return;
  RECT frame{};
  GetWindowRect(w.hwnd, &frame);
  SetWindowPos(w.hwnd, nullptr, 0, 0, frame.right - frame.left + wider, frame.bottom - frame.top + taller,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Screen less window, in twips, halved toward zero; the window keeps its size.
void Centre(frmQuelm& w) {
  RECT outer{};
  GetWindowRect(w.hwnd, &outer);
  const double dpi = w.dpi;
  const int left = CentredOffset(PixelsToTwips(GetSystemMetrics(SM_CXSCREEN), dpi) -
                                 PixelsToTwips(outer.right - outer.left, dpi));
  const int top = CentredOffset(PixelsToTwips(GetSystemMetrics(SM_CYSCREEN), dpi) -
                                PixelsToTwips(outer.bottom - outer.top, dpi));
  SetWindowPos(w.hwnd, nullptr, Pixels(left, w.dpi), Pixels(top, w.dpi), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---------------------------------------------------------------------------
// Controls and menus.

HWND AddControl(frmQuelm& w, const wchar_t* kind, const wchar_t* caption, int id, DWORD style, DWORD ex_style = 0) {
  return CreateWindowExW(ex_style, kind, caption, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, w.hwnd,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

HWND AddLabel(frmQuelm& w, const wchar_t* caption, int id) { return AddControl(w, WC_STATICW, caption, id, SS_LEFT); }

HWND AddTextBox(frmQuelm& w, int id) {
  HWND box = AddControl(w, WC_EDITW, L"", id, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
  // Long titles and paths are the user's business.
  SendMessageW(box, EM_SETLIMITTEXT, 0, 0);
  return box;
}

HWND AddButton(frmQuelm& w, const wchar_t* caption, int id, DWORD style = BS_PUSHBUTTON) {
  // BS_NOTIFY: a button that takes the focus becomes the default one.
  return AddControl(w, WC_BUTTONW, caption, id, WS_TABSTOP | BS_NOTIFY | style);
}

// Created in tab order: a label's access key passes the focus to the next
// control, its box.
void CreateControls(frmQuelm& w) {
  w.lblIFname = AddLabel(w, L"入力ファイル(&I):", klblIFname);
  w.txtIFname = AddTextBox(w, ktxtIFname);
  w.cmdIBrows = AddButton(w, L"参照...", kcmdIBrows);
  w.lblOFname = AddLabel(w, L"出力ファイル(&O):", klblOFname);
  w.txtOFname = AddTextBox(w, ktxtOFname);
  w.cmdOBrows = AddButton(w, L"参照...", kcmdOBrows);
  w.Label1 = AddLabel(w, L"タイトル(&T):", kLabel1);
  w.txtTitle = AddTextBox(w, ktxtTitle);
  w.cmdOK = AddButton(w, L"変換(&C)", kcmdOK, BS_DEFPUSHBUTTON);
  w.cmdCancel = AddButton(w, L"終了(&X)", kcmdCancel);
}

HMENU CreateMenus() {
  HMENU mnuFile = CreatePopupMenu();
  AppendMenuW(mnuFile, MF_STRING, kmnuIBrows, L"入力ファイル名(&I)...");
  AppendMenuW(mnuFile, MF_STRING, kmnuOBrows, L"出力ファイル名(&O)...");
  AppendMenuW(mnuFile, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(mnuFile, MF_STRING, kmnuExit, L"終了(&X)");

  HMENU mnuHelp = CreatePopupMenu();
  AppendMenuW(mnuHelp, MF_STRING, kmnuDoc, L"ヘルプ(&H)");
  AppendMenuW(mnuHelp, MF_STRING, kmnuWeb, L"ホームページ(&P)");
  AppendMenuW(mnuHelp, MF_STRING, kmnuAbout, L"バージョン情報(&A)...");

  HMENU bar = CreateMenu();
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(mnuFile), L"ファイル(&F)");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(mnuHelp), L"ヘルプ(&H)");
  return bar;
}

HICON LoadWindowIcon(int size_metric) {
  const int size = GetSystemMetrics(size_metric);
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_MARBROOK), IMAGE_ICON, size,
                                       size, LR_DEFAULTCOLOR));
}

bool IsPushButton(HWND control) {
  wchar_t kind[16];
  if (GetClassNameW(control, kind, static_cast<int>(std::size(kind))) == 0) return false;
  if (lstrcmpiW(kind, WC_BUTTONW) != 0) return false;
  const auto style = GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK;
  return style == BS_PUSHBUTTON || style == BS_DEFPUSHBUTTON;
}

// The button that Enter presses: the focused one when a button has the
// focus, cmdOK otherwise. It is drawn as the default.
HWND DefaultButton(const frmQuelm& w) {
  HWND focus = GetFocus();
  return focus != nullptr && GetParent(focus) == w.hwnd && IsPushButton(focus) ? focus : w.cmdOK;
}

void ShowDefaultButton(const frmQuelm& w, HWND default_button) {
  for (HWND b : {w.cmdIBrows, w.cmdOBrows, w.cmdOK, w.cmdCancel}) {
    SendMessageW(b, BM_SETSTYLE, b == default_button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
}

std::wstring TextOf(HWND box) {
  const int length = GetWindowTextLengthW(box);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(box, text.data(), length + 1)));
  return text;
}

void SetText(HWND box, const std::wstring& text) { SetWindowTextW(box, text.c_str()); }

// ---------------------------------------------------------------------------
// Commands; buttons and menu entries share them.

void ParCheck(frmQuelm& w, bool& Passed) {
  Passed = false;
  const std::wstring input = TextOf(w.txtIFname);
  const std::wstring output = TextOf(w.txtOFname);
  if (input.empty() || output.empty()) {
    w.desktop->Warn(w.hwnd, L"ファイル名を指定して下さい.");
    return;
  }
  if (input == output || SameFile(Narrow(input), Narrow(output))) {
    w.desktop->Warn(w.hwnd, L"ファイル名が同じです.");
    return;
  }
  if (!FileExists(Narrow(input))) {
    w.desktop->Warn(w.hwnd, L"入力ファイルが存在しません.");
    return;
  }
  Passed = true;
}

// The hourglass from its making to its end, also when the conversion throws.
class Hourglass {
 public:
  explicit Hourglass(frmQuelm& w) : w_(w), before_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {
    w_.converting = true;
  }
  ~Hourglass() {
    w_.converting = false;
    SetCursor(before_);
  }
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;

 private:
  frmQuelm& w_;
  HCURSOR before_;
};

void Convert(frmQuelm& w) {
  bool passed = false;
  ParCheck(w, passed);
  if (!passed) return;
  if (!w.desktop->Ask(w.hwnd, L"HTMLファイルに変換します.\r\nよろしいですか?")) return;

  // A failure is shown and the window stays, with what the user typed.
  std::wstring failure;
  bool failed = false;
  {
    const Hourglass hourglass(w);
    const std::string output = Narrow(TextOf(w.txtOFname));
    const std::string input = Narrow(TextOf(w.txtIFname));
    const std::string title = Narrow(TextOf(w.txtTitle));
    try {
      ConvertFile(output, input, title);
    } catch (const std::exception& e) {
      failed = true;
      failure = Widen(e.what());
    }
  }
  if (failed) {
    w.desktop->Warn(w.hwnd, failure);
    return;
  }
  w.desktop->Inform(w.hwnd, L"HTMLファイルの変換が終了しました.");
}

void Quit(frmQuelm& w) { DestroyWindow(w.hwnd); }

void BrowseInput(frmQuelm& w) {
  CommonDialog& cdlFOpen = *w.cdlFOpen;
  cdlFOpen.CancelError = true;
  cdlFOpen.FileName = TextOf(w.txtIFname);
  cdlFOpen.Filter = L"Text(*.txt;*.doc)|*.txt;*.doc|All Files(*.*)|*.*";
  cdlFOpen.Flags = 0;
  // A failed dialog counts as accepted: the box gets whatever FileName holds.
  if (cdlFOpen.ShowOpen() == CommonDialog::kCancelled) return;
  SetText(w.txtIFname, cdlFOpen.FileName);
}

void BrowseOutput(frmQuelm& w) {
  CommonDialog& cdlFOpen = *w.cdlFOpen;
  cdlFOpen.CancelError = true;
  cdlFOpen.DefaultExt = L"html";
  // A box of blanks is not empty. With both boxes empty the name of the
  // previous dialog stays.
  const std::wstring output = TextOf(w.txtOFname);
  const std::wstring input = TextOf(w.txtIFname);
  if (!output.empty()) {
    cdlFOpen.FileName = output;
  } else if (!input.empty()) {
    cdlFOpen.FileName = Widen(HtmlFileName(Narrow(input)));
  }
  cdlFOpen.Filter = L"Hyper Text(*.htm;*.html)|*.htm;*.html|All Files(*.*)|*.*";
  cdlFOpen.Flags = CommonDialog::kOverwritePrompt;
  if (cdlFOpen.ShowSave() == CommonDialog::kCancelled) return;
  SetText(w.txtOFname, cdlFOpen.FileName);
}

std::wstring HelpDocumentPath(const std::wstring& executable) {
  const std::size_t slash = executable.find_last_of(L"\\/");
  const std::size_t name_start = slash == std::wstring::npos ? 0 : slash + 1;
  const std::wstring directory = executable.substr(0, slash == std::wstring::npos ? 0 : slash);
  std::wstring name = executable.substr(name_start);
  const std::size_t dot = name.find_last_of(L'.');
  if (dot != std::wstring::npos) name.resize(dot);
  return directory + L"\\" + name + L".TXT";
}

void OpenHelpDocument(frmQuelm& w) {
  const std::wstring path = HelpDocumentPath(w.desktop->ExecutablePath());
  if (!FileExists(Narrow(path))) {
    w.desktop->Warn(w.hwnd, L"ドキュメントファイルが見つかりません.");
    return;
  }
  w.desktop->Open(w.hwnd, path);
}

void OpenHomePage(frmQuelm& w) { w.desktop->Open(w.hwnd, Widen(build::kHomePage)); }

std::wstring AboutText(const std::wstring& title, int major, int minor) {
  const std::wstring minor_text = (minor < 10 ? L"0" : L"") + std::to_wstring(minor);
  return title + L"のバージョン情報#" + title + L" Ver." + std::to_wstring(major) + L"." + minor_text;
}

void ShowAbout(frmQuelm& w, HWND window) {
  const auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0));
  w.desktop->About(window, AboutText(Widen(build::kTitle), build::kVersionMajor, build::kVersionMinor),
                   Widen(build::kCopyright), icon);
}

// ---------------------------------------------------------------------------
// Message handlers.

void OnCreate(frmQuelm& w) {
  w.cdlFOpen = std::make_unique<CommonDialog>(w.hwnd, w.desktop->FileDialogs());
  w.icon_big = LoadWindowIcon(SM_CXICON);
  w.icon_small = LoadWindowIcon(SM_CXSMICON);
  SendMessageW(w.hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(w.icon_big));
  SendMessageW(w.hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(w.icon_small));
  CreateControls(w);
  Layout(w, WindowDpi(w.hwnd));
  SizeWindow(w);
  Centre(w);
  w.focus = w.txtIFname;
}

void OnCommand(frmQuelm& w, int id) {
  switch (id) {
    case kcmdOK:
      Convert(w);
      break;
    case kcmdCancel:
    case kmnuExit:
      Quit(w);
      break;
    case kcmdIBrows:
    case kmnuIBrows:
      BrowseInput(w);
      break;
    case kcmdOBrows:
    case kmnuOBrows:
      BrowseOutput(w);
      break;
    case kmnuDoc:
      OpenHelpDocument(w);
      break;
    case kmnuWeb:
      OpenHomePage(w);
      break;
    case kmnuAbout:
      ShowAbout(w, w.hwnd);
      break;
    default:
      break;
  }
}

void OnButtonFocus(frmQuelm& w, HWND button, int code) {
  if (code == BN_SETFOCUS) ShowDefaultButton(w, button);
  if (code == BN_KILLFOCUS) ShowDefaultButton(w, w.cmdOK);
}

// What the dialog manager asks of a dialog: move the focus (Tab, access
// keys) and name the default button (Enter).
void OnNextControl(frmQuelm& w, WPARAM which, LPARAM is_handle) {
  HWND target = is_handle != 0 ? reinterpret_cast<HWND>(which) : GetNextDlgTabItem(w.hwnd, GetFocus(), which != 0);
  if (target == nullptr) return;
  SetFocus(target);
  // A box reached from the keyboard has its text selected, as in a dialog.
  if (target == w.txtIFname || target == w.txtOFname || target == w.txtTitle) {
    SendMessageW(target, EM_SETSEL, 0, -1);
  }
}

void OnActivate(frmQuelm& w, bool active) {
  if (!active) {
    HWND focus = GetFocus();
    if (focus != nullptr && IsChild(w.hwnd, focus)) w.focus = focus;
  } else if (w.focus != nullptr) {
    SetFocus(w.focus);
  }
}

void OnDpiChanged(frmQuelm& w, UINT dpi, const RECT& suggested) {
  Layout(w, dpi);
  SetWindowPos(w.hwnd, nullptr, suggested.left, suggested.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SizeWindow(w);
}

LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    // From here on the window owns its state, and frees it when it goes.
    auto* creation = static_cast<Creation*>(reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams);
    frmQuelm* w = creation->state.release();
    w->hwnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  frmQuelm* w = StateOf(hwnd);
  if (w == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);

  switch (message) {
    case WM_CREATE:
      OnCreate(*w);
      return 0;
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      const int code = HIWORD(wparam);
      if (lparam != 0 && (code == BN_SETFOCUS || code == BN_KILLFOCUS)) {
        OnButtonFocus(*w, reinterpret_cast<HWND>(lparam), code);
        return 0;
      }
      // Only clicks and menu choices; a box's notices run nothing.
      if (lparam == 0 || code == BN_CLICKED) OnCommand(*w, id);
      return 0;
    }
    case DM_GETDEFID:
      return MAKELRESULT(GetDlgCtrlID(DefaultButton(*w)), DC_HASDEFID);
    case WM_NEXTDLGCTL:
      OnNextControl(*w, wparam, lparam);
      return 0;
    case WM_ACTIVATE:
      OnActivate(*w, LOWORD(wparam) != WA_INACTIVE);
      return 0;
    case WM_SETCURSOR:
      if (w->converting) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_CTLCOLORSTATIC:
      // The labels show the window's own background.
      SetBkMode(reinterpret_cast<HDC>(wparam), TRANSPARENT);
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_DPICHANGED:
      OnDpiChanged(*w, HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      return 0;
    case WM_CLOSE:
      Quit(*w);
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      delete w;
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

bool RegisterWindowClass(HINSTANCE instance) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  if (GetClassInfoExW(instance, kClassName, &window_class)) return true;
  window_class.lpfnWndProc = &WindowProcedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  window_class.lpszClassName = kClassName;
  window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_MARBROOK));
  return RegisterClassExW(&window_class) != 0;
}

}  // namespace

HWND CreateMainWindow(HINSTANCE instance, Desktop& desktop) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  if (!RegisterWindowClass(instance)) return nullptr;
  Creation creation{std::make_unique<frmQuelm>()};
  creation.state->desktop = &desktop;
  return CreateWindowExW(kExStyle, kClassName, L"Marbrook for Windows9x", kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, nullptr, CreateMenus(), instance, &creation);
}

bool TranslateWindowKeys(HWND window, MSG& message) { return IsDialogMessageW(window, &message) != FALSE; }

int RunMainWindow(HINSTANCE instance, Desktop& desktop, int show) {
  HWND window = CreateMainWindow(instance, desktop);
  if (window == nullptr) return 2;
  ShowWindow(window, show);
  UpdateWindow(window);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (TranslateWindowKeys(window, message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

}  // namespace marbrook::win32
