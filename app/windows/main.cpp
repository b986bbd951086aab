// Start-up on Windows: a GUI program, so that a file dropped on it converts
// without a console window flashing up.

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "common/texts.h"
#include "common/utf16.h"
#include "many.h"
#include "marbrook/build_info.h"
#include "startup.h"
#include "rules/window_rules.h"
#include "win32/desktop.h"
#include "win32/main_window.h"

namespace marbrook {
namespace {

// Whether the process was given a console as one of its standard streams:
// a person at a prompt reads the line on standard error there.
bool HasConsoleStream() {
  for (const DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE stream = ::GetStdHandle(which);
    DWORD mode = 0;
    if (stream != nullptr && stream != INVALID_HANDLE_VALUE && ::GetConsoleMode(stream, &mode)) return true;
  }
  return false;
}

// A box is for a start from the desktop: a drop, Send To, a shortcut. A test
// (or a script) sets MARBROOK_NO_MESSAGE_BOXES so that no box waits for a
// person, and none opens where a console is one of the standard streams;
// the messages still go to standard error. Nor is a box shown where nobody
// could see it (a service's invisible window station).
bool BoxesWanted() {
  wchar_t value[2];
  if (::GetEnvironmentVariableW(L"MARBROOK_NO_MESSAGE_BOXES", value, 2) != 0) return false;
  if (HasConsoleStream()) return false;
  USEROBJECTFLAGS flags{};
  const HWINSTA station = ::GetProcessWindowStation();
  return station == nullptr ||
         !::GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr) ||
         (flags.dwFlags & WSF_VISIBLE) != 0;
}

// A GUI program has standard output and error only when its starter passed
// them, as a script or a test does: then they get every text too, in UTF-8.
void WriteTo(DWORD which, const std::string& text) {
  const HANDLE out = ::GetStdHandle(which);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void ShowBox(const std::string& text, UINT icon) {
  if (!BoxesWanted()) return;
  ::MessageBoxW(nullptr, ToUtf16(text).c_str(), ToUtf16(build::kTitle).c_str(), MB_OK | icon | MB_SETFOREGROUND);
}

bool HasStandardError() {
  const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  return error != nullptr && error != INVALID_HANDLE_VALUE;
}

// A folder of the system's, "" where it has none.
std::wstring KnownFolder(const KNOWNFOLDERID& id) {
  PWSTR path = nullptr;
  std::wstring folder;
  if (SUCCEEDED(::SHGetKnownFolderPath(id, 0, nullptr, &path))) folder = path;
  ::CoTaskMemFree(path);
  return folder;
}

// The messages of a run, one a line, as the log that a box names:
// %LOCALAPPDATA%\Marbrook\marbrook.log, the user's own, replacing the last
// run's; UTF-8 with its mark and CR LF, as Notepad reads it. Its name, or ""
// where it cannot be written.
std::wstring WriteLog(const std::vector<std::string>& messages) {
  std::wstring folder = KnownFolder(FOLDERID_LocalAppData);
  if (folder.empty()) return {};
  folder += L"\\" + ToUtf16(build::kTitle);
  ::CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring log = folder + L"\\marbrook.log";
  const HANDLE file = ::CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string text = "\xEF\xBB\xBF";
  for (const std::string& message : messages) text += message + "\r\n";
  DWORD written = 0;
  const bool complete = ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                        written == text.size();
  return ::CloseHandle(file) && complete ? log : std::wstring();
}

template <typename Function>
Function User32(const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

// A message box as the system lays it out on the primary screen, at its
// DPI: the room for its text and the height a text takes, in pixels, so
// that the box at the end of a run fits its lines to the screen. The text
// is wrapped as a box wraps it: at most 176 dialog units wide (Wine's box;
// Windows' boxes are no narrower), in the message font.
class MessageBoxLayout {
 public:
  MessageBoxLayout() {
    static const auto system_dpi = User32<UINT(WINAPI*)()>("GetDpiForSystem");
    dc_ = ::CreateCompatibleDC(nullptr);
    dpi_ = system_dpi != nullptr ? system_dpi() : static_cast<UINT>(::GetDeviceCaps(dc_, LOGPIXELSY));
    if (dpi_ == 0) dpi_ = 96;
    font_ = win32::SystemDesktop().MessageFont(dpi_);
    previous_ = ::SelectObject(dc_, font_);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc_, &metrics);
    line_ = metrics.tmHeight;
    // The dialog manager's unit: the average width of the letters.
    SIZE letters{};
    ::GetTextExtentPoint32W(dc_, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
    wrap_ = ::MulDiv(176, (letters.cx / 26 + 1) / 2, 4);
  }
  ~MessageBoxLayout() {
    ::SelectObject(dc_, previous_);
    ::DeleteObject(font_);
    ::DeleteDC(dc_);
  }
  MessageBoxLayout(const MessageBoxLayout&) = delete;
  MessageBoxLayout& operator=(const MessageBoxLayout&) = delete;

  // The screen's working height less the box's caption, frame, button and
  // margins (about five lines of text, with room to spare).
  std::size_t Room() const {
    static const auto metric_for_dpi = User32<int(WINAPI*)(int, UINT)>("GetSystemMetricsForDpi");
    const auto metric = [&](int which) {
      return metric_for_dpi != nullptr ? metric_for_dpi(which, dpi_) : ::GetSystemMetrics(which);
    };
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const int frame = metric(SM_CYFIXEDFRAME) + metric(SM_CXPADDEDBORDER);
    const int room = static_cast<int>(monitor.rcWork.bottom - monitor.rcWork.top) - metric(SM_CYCAPTION) -
                     2 * frame - 5 * line_ - ::MulDiv(24, static_cast<int>(dpi_), 96);
    return room > 0 ? static_cast<std::size_t>(room) : 0;
  }
  std::size_t Height(const std::string& text) const {
    const std::wstring wide = ToUtf16(text);
    RECT rect{0, 0, wrap_, 0};
    ::DrawTextW(dc_, wide.c_str(), static_cast<int>(wide.size()), &rect,
                DT_LEFT | DT_EXPANDTABS | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    return static_cast<std::size_t>(std::max<LONG>(rect.bottom - rect.top, line_));
  }

 private:
  HDC dc_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  UINT dpi_ = 96;
  int line_ = 16;
  int wrap_ = 300;
};

class BoxReporter : public Reporter {
 public:
  void Print(const std::string& text) override { WriteTo(STD_ERROR_HANDLE, "marbrook: " + text + "\n"); }
  void Show(const std::string& text) override { ShowBox(text, MB_ICONWARNING); }
  bool ShowsBoxes() override { return BoxesWanted(); }
  // Explorer's Send To gives the program no standard error.
  std::string KeepAll(const std::vector<std::string>& messages) override {
    if (HasStandardError()) return text::kAllOnStandardError;
    const std::wstring log = WriteLog(messages);
    return log.empty() ? std::string() : text::kAllInLog + ToUtf8(log);
  }
  std::size_t BoxRoom() override { return Layout().Room(); }
  std::size_t HeightInBox(const std::string& text) override { return Layout().Height(text); }

 private:
  MessageBoxLayout& Layout() {
    if (!layout_) layout_.emplace();
    return *layout_;
  }
  std::optional<MessageBoxLayout> layout_;
};

// While it runs, the program holds a mutex of this name in the namespace of
// every session; its installer will not replace the files while it is there
// (packaging/windows_installer.nsh.in). Never closed: it goes with the
// process.
void AnnounceRunning() {
  const std::wstring name = L"Global\\" + ToUtf16(build::kRunningMutex);
  ::CreateMutexW(nullptr, FALSE, name.c_str());
}

// The window's dialogs and the names typed in it follow the current folder.
void MoveToWindowFolder() {
  const DWORD length = ::GetCurrentDirectoryW(0, nullptr);
  std::wstring current(length, L'\0');
  current.resize(::GetCurrentDirectoryW(length, current.data()));
  const std::wstring folder =
      WindowFolder(current, win32::SystemDesktop().ExecutablePath(), KnownFolder(FOLDERID_Documents));
  if (folder != current) ::SetCurrentDirectoryW(folder.c_str());
}

int Main(HINSTANCE instance, int show, const std::wstring& command_line) {
  AnnounceRunning();
  const std::wstring argument_text = ArgumentText(command_line);
  if (argument_text.empty()) {
    MoveToWindowFolder();
    return win32::RunMainWindow(instance, win32::SystemDesktop(), show);
  }
  const std::string text = ToUtf8(argument_text);
  // The usage on standard output, for a script; the box, for someone who
  // clicked, says what to do with the program, not which options it takes.
  bool usage = false;
  if (const std::string information = InformationFor(text, &usage); !information.empty()) {
    WriteTo(STD_OUTPUT_HANDLE, information);
    const std::string help = window::HelpDocumentPath(ToUtf8(win32::SystemDesktop().ExecutablePath()));
    ShowBox(usage ? text::kDesktopHelp + help : information, MB_ICONINFORMATION);
    return kConverted;
  }
  std::vector<std::string> arguments;
  for (const std::wstring& argument : Arguments(command_line)) arguments.push_back(ToUtf8(argument));
  BoxReporter reporter;
  return ConvertArguments(text, arguments, reporter);
}

}  // namespace
}  // namespace marbrook

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  // The whole command line: the one wWinMain passes has lost the program's
  // name, and the rule for where that ends is ours to apply.
  return marbrook::Main(instance, show, ::GetCommandLineW());
}
