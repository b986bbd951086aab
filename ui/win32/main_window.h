#pragma once

#include <windows.h>

#include <iterator>
#include <string_view>

#include "rules/layout.h"

namespace marbrook::win32 {

class Desktop;

// A control's identifier: cmdOK and cmdCancel are the dialog manager's IDOK
// and IDCANCEL, so that Enter and Esc reach them; the others follow their
// place in the tab order.
constexpr int ControlIdOf(std::string_view name) {
  if (name == window::kDefaultButton) return IDOK;
  if (name == window::kCancelButton) return IDCANCEL;
  for (std::size_t i = 0; i < std::size(window::kControls); ++i) {
    if (name == window::kControls[i].name) return 101 + static_cast<int>(i);
  }
  return 0;
}

// A menu entry's identifier, from 201 on in the menus' order.
constexpr int MenuIdOf(std::string_view name) {
  int id = 201;
  for (const window::Menu& menu : window::kMenus) {
    for (const window::MenuEntry& entry : menu.entries) {
      if (name == entry.name) return id;
      ++id;
    }
  }
  return 0;
}

inline constexpr int klblIFname = ControlIdOf("lblIFname");
inline constexpr int ktxtIFname = ControlIdOf("txtIFname");
inline constexpr int kcmdIBrows = ControlIdOf("cmdIBrows");
inline constexpr int ktxtOFname = ControlIdOf("txtOFname");
inline constexpr int kcmdOBrows = ControlIdOf("cmdOBrows");
inline constexpr int ktxtTitle = ControlIdOf("txtTitle");
inline constexpr int kcmdOK = ControlIdOf("cmdOK");
inline constexpr int kcmdCancel = ControlIdOf("cmdCancel");
inline constexpr int kmnuIBrows = MenuIdOf("mnuIBrows");
inline constexpr int kmnuOBrows = MenuIdOf("mnuOBrows");
inline constexpr int kmnuUtf8 = MenuIdOf("mnuUtf8");
inline constexpr int kmnuExit = MenuIdOf("mnuExit");
inline constexpr int kmnuDoc = MenuIdOf("mnuDoc");
inline constexpr int kmnuWeb = MenuIdOf("mnuWeb");
inline constexpr int kmnuAbout = MenuIdOf("mnuAbout");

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
