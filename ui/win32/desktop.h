#pragma once

#include <windows.h>

#include <string>

#include "file_dialogs.h"

namespace marbrook::win32 {

// What the window asks of the system: its message boxes, its file dialogs,
// its shell and the running program's path. Tests put their own answers in
// place.
class Desktop {
 public:
  virtual ~Desktop() = default;

  // Each box has the application title as its caption. Warn: exclamation
  // icon, OK. Ask: question icon, Yes and No with Yes the default, else No;
  // true for Yes. Inform: information icon, OK.
  virtual void Warn(HWND owner, const std::wstring& text);
  virtual bool Ask(HWND owner, const std::wstring& text, bool yes_by_default);
  virtual void Inform(HWND owner, const std::wstring& text);

  // The system's message font at `dpi`, which the window and its controls
  // use; the caller deletes it.
  virtual HFONT MessageFont(UINT dpi);

  // How the file-dialog object shows its dialogs.
  virtual DialogRunner FileDialogs();

  // ShellExecuteW "open" with SW_SHOW; whether it worked is not told.
  virtual void Open(HWND owner, const std::wstring& file);
  // True when the shell would open the document with a program other than
  // this one (which would convert the document rather than show it).
  virtual bool OpensWithAnotherProgram(const std::wstring& document);
  // Notepad, which every Windows has, shows the document.
  virtual void ShowInNotepad(HWND owner, const std::wstring& document);
  // ShellAboutW: the text before "#" of `application_text` is the box's
  // title, the text after it its first line; `other_text` follows.
  virtual void About(HWND owner, const std::wstring& application_text, const std::wstring& other_text,
                     HICON icon);

  // A setting of the user's, kept between runs under the current user's
  // HKEY_CURRENT_USER\Software\Marbrook as a DWORD; `fallback` where none is.
  virtual bool Setting(const std::wstring& name, bool fallback);
  virtual void KeepSetting(const std::wstring& name, bool value);

  // The running program's file, asked anew at each Help command.
  virtual std::wstring ExecutablePath();
};

// The system's own, shared by the window and start-up.
Desktop& SystemDesktop();

}  // namespace marbrook::win32
