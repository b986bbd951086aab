#include "command_line.h"

#include <windows.h>
#include <shellapi.h>

#include "common/utf16.h"
#include "marbrook/engine.h"

namespace marbrook {

std::wstring ArgumentText(std::wstring_view command_line) {
  // As Windows reads the program's name: to the closing quote when it starts
  // with one, else to the first blank; no other quoting applies to it.
  std::size_t i = 0;
  if (!command_line.empty() && command_line[0] == L'"') {
    const std::size_t close = command_line.find(L'"', 1);
    i = close == std::wstring_view::npos ? command_line.size() : close + 1;
  } else {
    while (i < command_line.size() && command_line[i] != L' ' && command_line[i] != L'\t') ++i;
  }
  while (i < command_line.size() && (command_line[i] == L' ' || command_line[i] == L'\t')) ++i;
  std::wstring_view text = command_line.substr(i);
  if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"' &&
      text.substr(1, text.size() - 2).find(L'"') == std::wstring_view::npos) {
    text = text.substr(1, text.size() - 2);
  }
  return std::wstring(text);
}

std::vector<std::wstring> Arguments(const std::wstring& command_line) {
  std::vector<std::wstring> arguments;
  int count = 0;
  wchar_t** split = ::CommandLineToArgvW(command_line.c_str(), &count);
  if (split == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.emplace_back(split[i]);
  ::LocalFree(split);
  return arguments;
}

}  // namespace marbrook

namespace marbrook {

std::wstring WindowFolder(const std::wstring& current, const std::wstring& program, const std::wstring& documents) {
  const std::size_t separator = program.find_last_of(L"\\/");
  if (documents.empty() || separator == std::wstring::npos) return current;
  // Compared as files: a short name, another case or a trailing separator
  // is the same folder.
  return SameFile(ToUtf8(current), ToUtf8(program.substr(0, separator))) ? documents : current;
}

}  // namespace marbrook
