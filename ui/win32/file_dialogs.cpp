#include "file_dialogs.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace marbrook::win32 {
namespace {

// Room for the longest path the system takes.
constexpr std::size_t kNameRoom = 32768;

}  // namespace

BOOL RunSystemFileDialog(OPENFILENAMEW& request, bool save, DWORD& error) {
  const BOOL accepted = save ? GetSaveFileNameW(&request) : GetOpenFileNameW(&request);
  error = accepted ? 0 : CommDlgExtendedError();
  return accepted;
}

std::wstring FilterList(const std::wstring& filter) {
  std::wstring list = filter;
  for (wchar_t& c : list) {
    if (c == L'|') c = L'\0';
  }
  // One NUL ends the last entry, one more the list; an empty Filter is no
  // list at all.
  list.push_back(L'\0');
  list.push_back(L'\0');
  return list;
}

CommonDialog::CommonDialog(HWND owner, Runner runner)
    : owner_(owner), runner_(runner ? std::move(runner) : Runner(&RunSystemFileDialog)) {}

CommonDialog::Outcome CommonDialog::Show(bool save) {
  std::vector<wchar_t> name(kNameRoom, L'\0');
  FileName.copy(name.data(), std::min(FileName.size(), kNameRoom - 1));
  const std::wstring filters = FilterList(Filter);

  OPENFILENAMEW request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = owner_;
  request.lpstrFilter = Filter.empty() ? nullptr : filters.c_str();
  request.lpstrFile = name.data();
  request.nMaxFile = static_cast<DWORD>(name.size());
  request.lpstrDefExt = DefaultExt.empty() ? nullptr : DefaultExt.c_str();
  // Names typed into the boxes later are taken from where the program was
  // started, whatever folder a dialog went through.
  request.Flags = static_cast<DWORD>(Flags) | OFN_EXPLORER | OFN_NOCHANGEDIR;

  DWORD error = 0;
  BOOL accepted = FALSE;
  try {
    accepted = runner_(request, save, error);
  } catch (...) {
    return kFailed;
  }
  if (accepted) {
    FileName.assign(name.data());
    return kAccepted;
  }
  if (error != 0) return kFailed;
  return CancelError ? kCancelled : kAccepted;
}

}  // namespace marbrook::win32
