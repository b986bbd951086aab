// The system's texts on Windows: its reasons, in the user's language.
#include <string>

#include "handle.h"
#include "platform.h"

namespace marbrook::platform {

std::string Reason(Error error) {
  wchar_t* text = nullptr;
  // Language 0: the user's language, else the system's, else English.
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (n == 0 || text == nullptr) return "Windows error " + std::to_string(error);
  std::wstring reason(text, n);
  ::LocalFree(text);
  // One line: the system ends its texts with a line end.
  while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L' ')) {
    reason.pop_back();
  }
  for (wchar_t& c : reason) {
    if (c == L'\r' || c == L'\n') c = L' ';
  }
  return ToUtf8(reason);
}

Error OutOfMemory() { return ERROR_NOT_ENOUGH_MEMORY; }

}  // namespace marbrook::platform
