#pragma once

// The Qt side of the program, in a module that is loaded only when a box or
// the window is shown: a conversion from the command line then runs without
// Qt's libraries, which would triple its memory and slow its start.

extern "C" {
// Shows a warning box with the application title as its caption.
void marbrook_show_warning(const char* text);
// Shows the main window and runs until it is closed; returns the exit status.
int marbrook_show_window();
}

namespace marbrook {

struct GuiModule {
  decltype(&marbrook_show_warning) show_warning = nullptr;
  decltype(&marbrook_show_window) show_window = nullptr;
};

// Loads the module from beside the executable, or from where the install put
// it. Returns nullptr, with the reason on standard error, when it cannot.
const GuiModule* LoadGuiModule();

}  // namespace marbrook
