#pragma once

#include <windows.h>

#include <commdlg.h>

#include <functional>

#include "rules/common_dialog.h"

namespace marbrook::win32 {

// What shows a dialog: GetOpenFileNameW or GetSaveFileNameW, or a test's
// stand-in. Returns FALSE on a cancel or a failure; `error` then gets
// CommDlgExtendedError's answer, 0 for a cancel.
using DialogRunner = std::function<BOOL(OPENFILENAMEW& request, bool save, DWORD& error)>;

// Shows the system's Open or Save dialog.
BOOL RunSystemFileDialog(OPENFILENAMEW& request, bool save, DWORD& error);

// One showing of the Open or Save dialog that the window's file-dialog
// object asks for, owned by `owner`.
window::FileDialogResult RunFileDialog(HWND owner, const window::FileDialogRequest& request,
                                       const DialogRunner& runner);

}  // namespace marbrook::win32
