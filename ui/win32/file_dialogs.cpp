#include "file_dialogs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/utf16.h"

namespace marbrook::win32 {
namespace {

// Room for the longest path the system takes.
constexpr std::size_t kNameRoom = 32768;

// A Filter setting as the dialogs take it: "|" becomes a NUL, and the list
// ends with two NULs.
std::wstring FilterList(const std::string& filter) {
  std::wstring list = ToUtf16(filter);
  std::replace(list.begin(), list.end(), L'|', L'\0');
  list.push_back(L'\0');
  list.push_back(L'\0');
  return list;
}

}  // namespace

BOOL RunSystemFileDialog(OPENFILENAMEW& request, bool save, DWORD& error) {
  const BOOL accepted = save ? GetSaveFileNameW(&request) : GetOpenFileNameW(&request);
  error = accepted ? 0 : CommDlgExtendedError();
  return accepted;
}

window::FileDialogResult RunFileDialog(HWND owner, const window::FileDialogRequest& request,
                                       const DialogRunner& runner) {
  using Status = window::FileDialogResult::Status;
  const bool save = request.mode == window::FileDialogRequest::Mode::kSave;
  std::vector<wchar_t> name(kNameRoom, L'\0');
  const std::wstring initial = ToUtf16(request.file_name);
  initial.copy(name.data(), std::min(initial.size(), kNameRoom - 1));
  const std::wstring filters = FilterList(request.filter);
  const std::wstring default_ext = ToUtf16(request.default_ext);

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = request.filter.empty() ? nullptr : filters.c_str();
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = static_cast<DWORD>(name.size());
  dialog.lpstrDefExt = default_ext.empty() ? nullptr : default_ext.c_str();
  // Names typed into the boxes later are taken from the folder the window
  // started in, whatever folder a dialog went through. The input is only
  // ever read: a read-only check box would mean nothing.
  dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY |
                 (request.overwrite_prompt ? OFN_OVERWRITEPROMPT : 0);

  DWORD error = 0;
  if (runner(dialog, save, error)) return {Status::kAccepted, ToUtf8(name.data())};
  return {error == 0 ? Status::kCancelled : Status::kFailed, {}};
}

}  // namespace marbrook::win32
