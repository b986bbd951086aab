#include "main_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "common/texts.h"
#include "common/utf16.h"
#include "desktop.h"
#include "file_dialogs.h"
#include "rules/layout.h"
#include "rules/twips.h"
#include "rules/window_rules.h"

namespace marbrook::win32 {
namespace {

// The installer looks for a running Marbrook by it too
// (packaging/windows_installer.nsh.in).
constexpr wchar_t kClassName[] = L"MarbrookMainWindow";
// The program's first icon, in its resources (app/windows/marbrook.rc.in).
constexpr WORD kIcon = 1;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

using window::Command;
using window::ControlKind;
using window::kControls;
using window::TextBox;

struct WindowState;

// What the window's rules ask of this window: its boxes, the system's boxes
// and dialogs, the pointer and the shell.
class Toolkit : public window::WindowToolkit {
 public:
  explicit Toolkit(WindowState& w) : w_(w) {}

  std::string Text(TextBox box) override;
  void SetText(TextBox box, const std::string& text) override;
  void Warn(const std::string& text) override;
  bool Ask(const std::string& text, window::Answer by_default) override;
  void Inform(const std::string& text) override;
  void SetWaitCursor(bool wait) override;
  window::FileDialogResult RunFileDialog(const window::FileDialogRequest& request) override;
  void ShellOpenDocument(const std::string& path, std::function<void()> failed) override;
  void ShellOpenAddress(const std::string& address) override;
  bool DesktopOpensDocument(const std::string& path) override;
  void ShowDocument(const std::string& path) override;
  void ShellAbout(const std::string& application_text, const std::string& other_text) override;
  void SetChecked(Command command, bool checked) override;
  bool Setting(std::string_view name, bool fallback) override;
  void KeepSetting(std::string_view name, bool value) override;
  std::string ExecutablePath() override;
  void Close() override;

 private:
  WindowState& w_;
};

// The window's state, reached from its handle.
struct WindowState {
  explicit WindowState(Desktop& d) : desktop(d) {}
  ~WindowState() {
    if (font != nullptr) DeleteObject(font);
    if (icon_big != nullptr) DestroyIcon(icon_big);
    if (icon_small != nullptr) DestroyIcon(icon_small);
  }
  WindowState(const WindowState&) = delete;
  WindowState& operator=(const WindowState&) = delete;

  HWND Control(const char* name) const { return GetDlgItem(hwnd, ControlIdOf(name)); }
  HWND Box(TextBox box) const { return Control(window::Name(box)); }

  HWND hwnd = nullptr;
  Desktop& desktop;
  UINT dpi = 96;
  HFONT font = nullptr;
  // The client area as laid out for the font, in pixels.
  int client_width = 0;
  int client_height = 0;
  HICON icon_big = nullptr;
  HICON icon_small = nullptr;
  // While converting the pointer is the hourglass.
  bool converting = false;
  // The control that had the focus when the window was last deactivated.
  HWND focus = nullptr;
  // In the order of kControls.
  std::array<HWND, std::size(kControls)> controls{};

  Toolkit toolkit{*this};
  window::WindowRules rules{toolkit};
};

// What CreateWindowExW carries to WM_NCCREATE.
struct Creation {
  std::unique_ptr<WindowState> state;
};

WindowState* StateOf(HWND hwnd) { return reinterpret_cast<WindowState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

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

// ---------------------------------------------------------------------------
// Layout: the places of kControls, in twips at the window's DPI, grown alike
// where the font needs more room.

// What a control needs to show its caption, or a line of text, with the
// window's font.
window::Extent Needed(HDC dc, const window::Control& c) {
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const int edge = 2 * GetSystemMetrics(SM_CYEDGE);
  if (c.kind == ControlKind::kTextBox) return {0, metrics.tmHeight + edge + 2};
  // Without the "&", as the control draws it.
  const std::wstring caption = ToUtf16(c.caption);
  RECT size{};
  DrawTextW(dc, caption.c_str(), -1, &size, DT_CALCRECT | DT_SINGLELINE);
  const int width = size.right - size.left;
  const int height = size.bottom - size.top;
  if (c.kind == ControlKind::kLabel) return {width, height};
  // A button: a character's room on either side, inside its frame.
  return {width + 2 * metrics.tmAveCharWidth, height + edge + 2};
}

void Layout(WindowState& w, UINT dpi) {
  w.dpi = dpi;
  HFONT old_font = w.font;
  w.font = w.desktop.MessageFont(dpi);
  for (HWND control : w.controls) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(w.font), FALSE);
  if (old_font != nullptr) DeleteObject(old_font);

  HDC dc = GetDC(w.hwnd);
  const HGDIOBJ old = SelectObject(dc, w.font);
  const window::WindowLayout layout =
      window::LayOut([dc](const window::Control& c) { return Needed(dc, c); }, dpi, dpi);
  SelectObject(dc, old);
  ReleaseDC(w.hwnd, dc);

  w.client_width = layout.client_width;
  w.client_height = layout.client_height;
  for (std::size_t i = 0; i < std::size(kControls); ++i) {
    const window::Place& p = layout.places[i];
    MoveWindow(w.controls[i], p.left, p.top, p.width, p.height, TRUE);
  }
}

// The client area's size in pixels at the window's DPI. A menu bar that
// wraps makes the frame taller than the system computed, so the size is
// checked once the window has it and mended.
void SizeWindow(WindowState& w) {
  const RECT client{0, 0, w.client_width, w.client_height};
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

// The window keeps its size.
void Centre(WindowState& w) {
  RECT outer{};
  GetWindowRect(w.hwnd, &outer);
  const int left = CentredPosition(GetSystemMetrics(SM_CXSCREEN), outer.right - outer.left, w.dpi);
  const int top = CentredPosition(GetSystemMetrics(SM_CYSCREEN), outer.bottom - outer.top, w.dpi);
  SetWindowPos(w.hwnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---------------------------------------------------------------------------
// Controls and menus.

// Created in tab order: a label's access key passes the focus to the next
// control, its box.
void CreateControls(WindowState& w) {
  for (std::size_t i = 0; i < std::size(kControls); ++i) {
    const window::Control& c = kControls[i];
    const wchar_t* kind = WC_STATICW;
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD ex_style = 0;
    switch (c.kind) {
      case ControlKind::kLabel:
        style |= SS_LEFT;
        break;
      case ControlKind::kTextBox:
        kind = WC_EDITW;
        style |= WS_TABSTOP | ES_AUTOHSCROLL;
        ex_style = WS_EX_CLIENTEDGE;
        break;
      case ControlKind::kButton:
        kind = WC_BUTTONW;
        // BS_NOTIFY: a button that takes the focus becomes the default one.
        style |= WS_TABSTOP | BS_NOTIFY;
        style |= static_cast<DWORD>(std::string_view(c.name) == window::kDefaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        break;
    }
    const std::wstring caption = ToUtf16(c.caption);
    w.controls[i] = CreateWindowExW(ex_style, kind, caption.c_str(), style, 0, 0, 0, 0, w.hwnd,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlIdOf(c.name))),
                                    GetModuleHandleW(nullptr), nullptr);
    // Long titles and paths are the user's business.
    if (c.kind == ControlKind::kTextBox) SendMessageW(w.controls[i], EM_SETLIMITTEXT, 0, 0);
  }
}

HMENU CreateMenus() {
  HMENU bar = CreateMenu();
  for (const window::Menu& menu : window::kMenus) {
    HMENU popup = CreatePopupMenu();
    for (const window::MenuEntry& entry : menu.entries) {
      if (entry.caption == nullptr) {
        AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
      } else {
        AppendMenuW(popup, MF_STRING, static_cast<UINT_PTR>(MenuIdOf(entry.name)), ToUtf16(entry.caption).c_str());
      }
    }
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), ToUtf16(menu.caption).c_str());
  }
  return bar;
}

// The command of a button or a menu entry.
Command CommandOf(int id) {
  for (const window::Control& c : kControls) {
    if (ControlIdOf(c.name) == id) return c.command;
  }
  for (const window::Menu& menu : window::kMenus) {
    for (const window::MenuEntry& entry : menu.entries) {
      if (MenuIdOf(entry.name) == id) return entry.command;
    }
  }
  return Command::kNone;
}

HICON LoadWindowIcon(int size_metric) {
  const int size = GetSystemMetrics(size_metric);
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIcon), IMAGE_ICON, size,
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
HWND DefaultButton(const WindowState& w) {
  HWND focus = GetFocus();
  return focus != nullptr && GetParent(focus) == w.hwnd && IsPushButton(focus) ? focus
                                                                                : w.Control(window::kDefaultButton);
}

void ShowDefaultButton(const WindowState& w, HWND default_button) {
  for (HWND control : w.controls) {
    if (!IsPushButton(control)) continue;
    SendMessageW(control, BM_SETSTYLE, control == default_button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
}

std::wstring TextOf(HWND box) {
  const int length = GetWindowTextLengthW(box);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(box, text.data(), length + 1)));
  return text;
}

// ---------------------------------------------------------------------------
// The toolkit's side of the rules.

// Around a box or dialog: afterwards the window is active again with the
// focus where it was. Windows does not always give it back: after the Save
// dialog's question about an existing file no window is active.
class ModalScope {
 public:
  explicit ModalScope(const WindowState& w) : hwnd_(w.hwnd) {
    HWND focus = GetFocus();
    focus_ = focus != nullptr && IsChild(w.hwnd, focus) ? focus : w.focus;
  }
  ~ModalScope() {
    if (!IsWindow(hwnd_)) return;
    if (GetActiveWindow() != hwnd_) SetForegroundWindow(hwnd_);
    if (GetActiveWindow() == hwnd_ && focus_ != nullptr && IsChild(hwnd_, focus_) && GetFocus() != focus_) {
      SetFocus(focus_);
    }
  }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  HWND hwnd_;
  HWND focus_ = nullptr;
};

std::string Toolkit::Text(TextBox box) { return ToUtf8(TextOf(w_.Box(box))); }

void Toolkit::SetText(TextBox box, const std::string& text) { SetWindowTextW(w_.Box(box), ToUtf16(text).c_str()); }

void Toolkit::Warn(const std::string& text) {
  const ModalScope scope(w_);
  w_.desktop.Warn(w_.hwnd, ToUtf16(text));
}

bool Toolkit::Ask(const std::string& text, window::Answer by_default) {
  const ModalScope scope(w_);
  return w_.desktop.Ask(w_.hwnd, ToUtf16(text), by_default == window::Answer::kYes);
}

void Toolkit::Inform(const std::string& text) {
  const ModalScope scope(w_);
  w_.desktop.Inform(w_.hwnd, ToUtf16(text));
}

void Toolkit::SetWaitCursor(bool wait) {
  w_.converting = wait;
  SetCursor(LoadCursorW(nullptr, wait ? IDC_WAIT : IDC_ARROW));
}

window::FileDialogResult Toolkit::RunFileDialog(const window::FileDialogRequest& request) {
  const ModalScope scope(w_);
  return win32::RunFileDialog(w_.hwnd, request, w_.desktop.FileDialogs());
}

// Where the program cannot be started, the shell tells the user itself.
void Toolkit::ShellOpenDocument(const std::string& path, std::function<void()>) {
  w_.desktop.Open(w_.hwnd, ToUtf16(path));
}

void Toolkit::ShellOpenAddress(const std::string& address) { w_.desktop.Open(w_.hwnd, ToUtf16(address)); }

bool Toolkit::DesktopOpensDocument(const std::string& path) { return w_.desktop.OpensWithAnotherProgram(ToUtf16(path)); }

void Toolkit::ShowDocument(const std::string& path) { w_.desktop.ShowInNotepad(w_.hwnd, ToUtf16(path)); }

void Toolkit::ShellAbout(const std::string& application_text, const std::string& other_text) {
  const ModalScope scope(w_);
  w_.desktop.About(w_.hwnd, ToUtf16(application_text), ToUtf16(other_text), w_.icon_big);
}

void Toolkit::SetChecked(Command command, bool checked) {
  for (const window::Menu& menu : window::kMenus) {
    for (const window::MenuEntry& entry : menu.entries) {
      if (entry.command != command || !entry.check) continue;
      CheckMenuItem(GetMenu(w_.hwnd), static_cast<UINT>(MenuIdOf(entry.name)),
                    MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
    }
  }
}

bool Toolkit::Setting(std::string_view name, bool fallback) {
  return w_.desktop.Setting(ToUtf16(name), fallback);
}

void Toolkit::KeepSetting(std::string_view name, bool value) { w_.desktop.KeepSetting(ToUtf16(name), value); }

std::string Toolkit::ExecutablePath() { return ToUtf8(w_.desktop.ExecutablePath()); }

// The window's state goes with it: nothing of the rules may run after.
void Toolkit::Close() { DestroyWindow(w_.hwnd); }

// ---------------------------------------------------------------------------
// Message handlers.

void OnCreate(WindowState& w) {
  w.icon_big = LoadWindowIcon(SM_CXICON);
  w.icon_small = LoadWindowIcon(SM_CXSMICON);
  SendMessageW(w.hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(w.icon_big));
  SendMessageW(w.hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(w.icon_small));
  CreateControls(w);
  Layout(w, WindowDpi(w.hwnd));
  SizeWindow(w);
  Centre(w);
  w.focus = w.Box(TextBox::txtIFname);
  DragAcceptFiles(w.hwnd, TRUE);
  w.rules.Start();
}

// Each handler calls its command and does nothing else; the window may be
// gone when it returns.
void OnCommand(WindowState& w, int id) { w.rules.Run(CommandOf(id)); }

void OnButtonFocus(WindowState& w, HWND button, int code) {
  if (code == BN_SETFOCUS) ShowDefaultButton(w, button);
  if (code == BN_KILLFOCUS) ShowDefaultButton(w, w.Control(window::kDefaultButton));
}

// What the dialog manager asks of a dialog: move the focus (Tab, access
// keys) and name the default button (Enter).
void OnNextControl(WindowState& w, WPARAM which, LPARAM is_handle) {
  HWND target = is_handle != 0 ? reinterpret_cast<HWND>(which) : GetNextDlgTabItem(w.hwnd, GetFocus(), which != 0);
  if (target == nullptr) return;
  SetFocus(target);
  // A box reached from the keyboard has its text selected, as in a dialog.
  wchar_t kind[16];
  if (GetClassNameW(target, kind, static_cast<int>(std::size(kind))) != 0 && lstrcmpiW(kind, WC_EDITW) == 0) {
    SendMessageW(target, EM_SETSEL, 0, -1);
  }
}

void OnActivate(WindowState& w, bool active) {
  if (!active) {
    HWND focus = GetFocus();
    if (focus != nullptr && IsChild(w.hwnd, focus)) w.focus = focus;
  } else if (w.focus != nullptr) {
    SetFocus(w.focus);
  }
}

void OnDropFiles(WindowState& w, HDROP drop) {
  std::vector<std::string> paths;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
    path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
    paths.push_back(ToUtf8(path));
  }
  DragFinish(drop);
  w.rules.DropFiles(paths);
}

void OnDpiChanged(WindowState& w, UINT dpi, const RECT& suggested) {
  Layout(w, dpi);
  SetWindowPos(w.hwnd, nullptr, suggested.left, suggested.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SizeWindow(w);
}

LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    // From here on the window owns its state, and frees it when it goes.
    auto* creation = static_cast<Creation*>(reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams);
    WindowState* w = creation->state.release();
    w->hwnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  WindowState* w = StateOf(hwnd);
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
    case WM_DROPFILES:
      OnDropFiles(*w, reinterpret_cast<HDROP>(wparam));
      return 0;
    case WM_DPICHANGED:
      OnDpiChanged(*w, HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      return 0;
    case WM_CLOSE:
      w->rules.Quit();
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
  window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIcon));
  return RegisterClassExW(&window_class) != 0;
}

}  // namespace

HWND CreateMainWindow(HINSTANCE instance, Desktop& desktop) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  if (!RegisterWindowClass(instance)) return nullptr;
  Creation creation{std::make_unique<WindowState>(desktop)};
  const std::wstring caption = ToUtf16(text::kWindowCaption);
  return CreateWindowExW(kExStyle, kClassName, caption.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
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
