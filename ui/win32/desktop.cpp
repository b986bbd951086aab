/*
 * Carries out what the main window asks of Windows: message boxes, the message font, shell calls,
 * the user's settings and the program's own path. Text comes in and goes out as UTF-16. The class
 * holds no data, so its calls need no order, and SystemDesktop hands out one shared instance.
 * Failures raise no error: a call falls back to a default, returns an empty or false answer, or
 * does nothing.
 */
#include "desktop.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <vector>

#include "common/utf16.h"
#include "marbrook/build_info.h"
#include "marbrook/engine.h"

namespace marbrook::win32 {
namespace {

int ShowBox(HWND owner, const std::wstring& text, UINT style) {
  const std::wstring caption = ToUtf16(build::kTitle);
  return MessageBoxW(owner, text.c_str(), caption.c_str(), style);
}

// Looks the function up at run time and gives null where this Windows lacks it; a direct import
// would keep the program from starting there. Nothing checks the type, so it must match the real
// signature.
template <typename Function>
Function User32(const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

}  // namespace

HFONT Desktop::MessageFont(UINT dpi) {
  // The font for a DPI of its own exists from Windows 10 on; before, every
  // window has the system's DPI.
  static const auto metrics_for_dpi =
      User32<BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT)>("SystemParametersInfoForDpi");
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (metrics_for_dpi != nullptr && metrics_for_dpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) {
    return CreateFontIndirectW(&metrics.lfMessageFont);
  }
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    // The caller may delete this one too: deleting a stock object does no harm.
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  }
  HDC screen = GetDC(nullptr);
  const int system_dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // The height fits the system's DPI and is scaled to the window's: -12 at 96 becomes -18 at 144.
  // The test for zero matters because MulDiv returns -1 for a zero divisor.
  if (system_dpi > 0) {
    metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi), system_dpi);
  }
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

void Desktop::Warn(HWND owner, const std::wstring& text) { ShowBox(owner, text, MB_OK | MB_ICONEXCLAMATION); }

bool Desktop::Ask(HWND owner, const std::wstring& text, bool yes_by_default) {
  // A box that could not be shown returns 0, which counts as No.
  return ShowBox(owner, text, MB_YESNO | MB_ICONQUESTION | (yes_by_default ? MB_DEFBUTTON1 : MB_DEFBUTTON2)) == IDYES;
}

void Desktop::Inform(HWND owner, const std::wstring& text) { ShowBox(owner, text, MB_OK | MB_ICONINFORMATION); }

DialogRunner Desktop::FileDialogs() { return &RunSystemFileDialog; }

void Desktop::Open(HWND owner, const std::wstring& file) {
  ShellExecuteW(owner, L"open", file.c_str(), nullptr, L"", SW_SHOW);
}

bool Desktop::OpensWithAnotherProgram(const std::wstring& document) {
  const std::size_t dot = document.find_last_of(L'.');
  if (dot == std::wstring::npos) return false;
  const std::wstring extension = document.substr(dot);
  wchar_t program[MAX_PATH];
  DWORD size = MAX_PATH;
  // ASSOCF_NOTRUNCATE makes a path too long for the buffer an error, so a cut-off path is never
  // compared.
  if (AssocQueryStringW(ASSOCF_NOTRUNCATE, ASSOCSTR_EXECUTABLE, extension.c_str(), L"open", program, &size) != S_OK) {
    return false;
  }
  return !SameFile(ToUtf8(program), ToUtf8(ExecutablePath()));
}

void Desktop::ShowInNotepad(HWND owner, const std::wstring& document) {
  // The quotes keep a path with spaces together as one argument.
  const std::wstring quoted = L"\"" + document + L"\"";
  ShellExecuteW(owner, L"open", L"notepad.exe", quoted.c_str(), L"", SW_SHOW);
}

void Desktop::About(HWND owner, const std::wstring& application_text, const std::wstring& other_text, HICON icon) {
  ShellAboutW(owner, application_text.c_str(), other_text.c_str(), icon);
}

namespace {
constexpr wchar_t kSettingsKey[] = L"Software\\Marbrook";
}  // namespace

bool Desktop::Setting(const std::wstring& name, bool fallback) {
  DWORD value = 0;
  DWORD size = sizeof value;
  // A value of another type than DWORD counts as missing and gives the fallback.
  if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, name.c_str(), RRF_RT_REG_DWORD, nullptr, &value, &size) !=
      ERROR_SUCCESS) {
    return fallback;
  }
  return value != 0;
}

// A setting that cannot be kept is only forgotten at the next start.
void Desktop::KeepSetting(const std::wstring& name, bool value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  const DWORD data = value ? 1 : 0;
  RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
  RegCloseKey(key);
}

std::wstring Desktop::ExecutablePath() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A cut-off path fills the whole buffer, so only a shorter length is complete. Otherwise the
    // buffer doubles, from 260 to 520 and on.
    if (length < path.size()) return std::wstring(path.data(), length);
    path.resize(path.size() * 2);
  }
}

Desktop& SystemDesktop() {
  static Desktop desktop;
  return desktop;
}

}  // namespace marbrook::win32
