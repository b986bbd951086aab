#pragma once

#include <windows.h>

#include <commdlg.h>

#include <functional>
#include <string>

namespace marbrook::win32 {

// The window's one file-dialog object over GetOpenFileNameW and
// GetSaveFileNameW, serving both dialogs. Its settings keep their values
// from one use to the next; each caller sets only what it needs.
class CommonDialog {
 public:
  enum Outcome { kAccepted, kCancelled, kFailed };

  // Flags are the dialogs' own OFN_ bits; 2 asks before an existing file
  // is chosen in the Save dialog.
  static constexpr int kOverwritePrompt = OFN_OVERWRITEPROMPT;

  // What shows a dialog: GetOpenFileNameW or GetSaveFileNameW, or a test's
  // stand-in. Returns FALSE on a cancel or a failure; `error` then gets
  // CommDlgExtendedError's answer, 0 for a cancel.
  using Runner = std::function<BOOL(OPENFILENAMEW& request, bool save, DWORD& error)>;

  // Dialogs owned by `owner`, shown by `runner`, the system's when empty.
  explicit CommonDialog(HWND owner, Runner runner = {});

  // True: a cancel comes back as kCancelled. False: as kAccepted, with
  // FileName as it was.
  bool CancelError = false;
  // Before a dialog the initial name; after an accepted one the full path of
  // the chosen file. A cancelled or failed dialog leaves it as it was.
  std::wstring FileName;
  // "description|patterns|description|patterns", ";" between the patterns
  // of one entry.
  std::wstring Filter;
  int Flags = 0;
  // Appended to a name typed without an extension; empty for none.
  std::wstring DefaultExt;

  Outcome ShowOpen() { return Show(false); }
  Outcome ShowSave() { return Show(true); }

  HWND owner() const { return owner_; }

 private:
  Outcome Show(bool save);

  HWND owner_;
  Runner runner_;
};

// Shows the system's Open or Save dialog.
BOOL RunSystemFileDialog(OPENFILENAMEW& request, bool save, DWORD& error);

// A Filter setting as the dialogs take it: "|" becomes a NUL, and the list
// ends with two NULs.
std::wstring FilterList(const std::wstring& filter);

}  // namespace marbrook::win32
