#pragma once

#include <windows.h>

namespace marbrook::win32 {

class Desktop;

// Control and menu identifiers of the main window. cmdOK and cmdCancel are
// the dialog manager's IDOK and IDCANCEL, so that Enter and Esc reach them.
enum ControlId : int {
  kcmdOK = IDOK,
  kcmdCancel = IDCANCEL,
  klblIFname = 101,
  ktxtIFname,
  kcmdIBrows,
  klblOFname,
  ktxtOFname,
  kcmdOBrows,
  kLabel1,
  ktxtTitle,
};

enum MenuId : int {
  kmnuIBrows = 201,
  kmnuOBrows,
  kmnuExit,
  kmnuDoc,
  kmnuWeb,
  kmnuAbout,
};

// Client area below the menu bar, in twips.
inline constexpr int kClientWidthTwips = 5895;
inline constexpr int kClientHeightTwips = 2415;

// Creates the main window, sized and centred, not yet shown; its state lives
// until the window is destroyed, which posts WM_QUIT. Returns nullptr when
// the system refuses.
HWND CreateMainWindow(HINSTANCE instance, Desktop& desktop);

// The dialog keys (Tab, Enter, Esc, access keys) for the main window; true
// when `message` was handled and must not be dispatched.
bool TranslateWindowKeys(HWND window, MSG& message);

// Shows the main window and runs until it is closed; returns the exit status.
int RunMainWindow(HINSTANCE instance, Desktop& desktop, int show);

}  // namespace marbrook::win32
