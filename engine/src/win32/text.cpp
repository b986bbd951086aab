// The system's texts on Windows: its reasons, in the user's language, and
// code page 932.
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

namespace {

bool AppendIn(UINT code_page, char32_t code, std::string& out) {
  wchar_t wide[2];
  int length = 1;
  if (code >= 0x10000) {
    wide[0] = static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
    wide[1] = static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    length = 2;
  } else {
    wide[0] = static_cast<wchar_t>(code);
  }
  char bytes[8];
  BOOL lost = FALSE;
  // No best fit: a character that code page 932 lacks must be reported, not
  // written as a look-alike (a yen sign as a backslash).
  int n = ::WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide, length, bytes, sizeof bytes, nullptr, &lost);
  // Some code pages take no flags: the reading back below still tells.
  if (n <= 0 && ::GetLastError() == ERROR_INVALID_FLAGS) {
    n = ::WideCharToMultiByte(code_page, 0, wide, length, bytes, sizeof bytes, nullptr, nullptr);
  }
  if (n <= 0 || lost) return false;
  // And it must read back as the same character.
  wchar_t back[2];
  if (::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes, n, back, 2) != length || back[0] != wide[0] ||
      (length == 2 && back[1] != wide[1])) {
    return false;
  }
  out.append(bytes, static_cast<std::size_t>(n));
  return true;
}

}  // namespace

bool AppendCp932(char32_t code, std::string& out) { return AppendIn(932, code, out); }

bool AppendEucJp(char32_t code, std::string& out) { return AppendIn(20932, code, out); }

}  // namespace marbrook::platform
