// Start-up on Windows: a GUI program, so that a file dropped on it converts
// without a console window flashing up.

#include <windows.h>

#include <string>
#include <vector>

#include "command_line.h"
#include "common/utf16.h"
#include "many.h"
#include "marbrook/build_info.h"
#include "startup.h"
#include "win32/desktop.h"
#include "win32/main_window.h"

namespace marbrook {
namespace {

// A test (or a script) sets MARBROOK_NO_MESSAGE_BOXES so that no box waits
// for a person; the messages still go to standard error. Nor is a box shown
// where nobody could see it (a service's invisible window station).
bool BoxesWanted() {
  wchar_t value[2];
  if (::GetEnvironmentVariableW(L"MARBROOK_NO_MESSAGE_BOXES", value, 2) != 0) return false;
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

class BoxReporter : public Reporter {
 public:
  void Print(const std::string& text) override { WriteTo(STD_ERROR_HANDLE, "marbrook: " + text + "\n"); }
  void Show(const std::string& text) override { ShowBox(text, MB_ICONWARNING); }
};

int Main(HINSTANCE instance, int show, const std::wstring& command_line) {
  const std::wstring argument_text = ArgumentText(command_line);
  if (argument_text.empty()) return win32::RunMainWindow(instance, win32::SystemDesktop(), show);
  const std::string text = ToUtf8(argument_text);
  // The usage: there is no console to print it on.
  if (const std::string information = InformationFor(text); !information.empty()) {
    WriteTo(STD_OUTPUT_HANDLE, information);
    ShowBox(information, MB_ICONINFORMATION);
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
