#pragma once

// The rules of the window frmQuelm, written once for every toolkit: the
// check of the names, the convert command, the file dialogs' settings and
// the Help menu. A toolkit supplies only widgets, dialogs, boxes, the pointer
// and the shell, through WindowToolkit.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common_dialog.h"
#include "layout.h"

namespace marbrook::window {

// The button of a question that Enter presses.
enum class Answer { kYes, kNo };

// What a toolkit's window gives the rules. Texts are UTF-8; file names are
// UTF-8 as the engine takes them. Every box and dialog is modal to the
// window and carries the application title as its caption; when it closes,
// the window is active again with the focus where it was.
class WindowToolkit {
 public:
  virtual ~WindowToolkit() = default;

  virtual std::string Text(TextBox box) = 0;
  virtual void SetText(TextBox box, const std::string& text) = 0;

  // Exclamation icon, OK.
  virtual void Warn(const std::string& text) = 0;
  // Question icon, Yes and No, the default as given; true for Yes.
  virtual bool Ask(const std::string& text, Answer by_default) = 0;
  // Information icon, OK.
  virtual void Inform(const std::string& text) = 0;

  // The hourglass over the window while true, the usual pointer after.
  virtual void SetWaitCursor(bool wait) = 0;

  virtual FileDialogResult RunFileDialog(const FileDialogRequest& request) = 0;

  // Asks the desktop to open a document or a web address with the program
  // it associates with it, without waiting for that program. For the
  // document, `failed` is called, at once or later, where the desktop tells
  // that its program could not be started; for the address nothing is told.
  virtual void ShellOpenDocument(const std::string& path, std::function<void()> failed) = 0;
  virtual void ShellOpenAddress(const std::string& address) = 0;
  // True when the desktop would open the document with a program that is
  // not this one and that can be started.
  virtual bool DesktopOpensDocument(const std::string& path) = 0;
  // Shows the text document in a read-only viewer of the program's own,
  // without waiting for it to be closed.
  virtual void ShowDocument(const std::string& path) = 0;
  // The About box: the text before "#" of `application_text` is its title,
  // the text after it the first line; then `other_text`, and the window's
  // icon.
  virtual void ShellAbout(const std::string& application_text, const std::string& other_text) = 0;

  // A check entry of the menus shown checked or not.
  virtual void SetChecked(Command command, bool checked) = 0;
  // The user's setting of that name, kept between runs where the platform
  // keeps a program's settings; `fallback` where none was kept.
  virtual bool Setting(std::string_view name, bool fallback) = 0;
  virtual void KeepSetting(std::string_view name, bool value) = 0;

  // The running program's file as the file system names it now.
  virtual std::string ExecutablePath() = 0;

  // Unloads the window, which ends the program.
  virtual void Close() = 0;
};

// The separators of a path on this platform; the first is the one put in.
#ifdef _WIN32
inline constexpr std::string_view kPathSeparators = "\\/";
#else
inline constexpr std::string_view kPathSeparators = "/";
#endif

// The help document beside the executable: its directory, a separator, its
// name without the extension, ".TXT". "/opt/bin/conv" gives
// "/opt/bin/conv.TXT", "C:\Tools\Quelm.exe" "C:\Tools\Quelm.TXT".
std::string HelpDocumentPath(std::string_view executable, std::string_view separators = kPathSeparators);

// "<title>のバージョン情報#<title> Ver.<major>.<minor>", the minor number with
// at least two digits.
std::string AboutText(std::string_view title, int major, int minor);

// The commands of the window. They read and write the boxes at the moment
// they run and keep nothing of their own but cdlFOpen's settings.
class WindowRules {
 public:
  explicit WindowRules(WindowToolkit& toolkit);

  // Takes the settings kept from the last run and shows them in the menus:
  // once, when the toolkit has made them.
  void Start();

  // Sets Passed to true only when the two names may be converted; otherwise
  // shows the warning of the first check that fails.
  void ParCheck(bool& Passed);

  // What a button or menu entry runs.
  void Run(Command command);

  // The commands, each shared by its button and its menu entry.
  void Convert();
  void Quit();
  void BrowseInput();
  void BrowseOutput();
  // Pages in UTF-8, whatever the text's encoding, or in the text's own: a
  // setting kept between runs, off until the user turns it on.
  void SwitchUtf8Page();
  void OpenHelpDocument();
  void OpenHomePage();
  void ShowAbout();

  // Files dropped on the window: the first one's path goes into the input
  // box, as if typed; nothing else happens.
  void DropFiles(const std::vector<std::string>& paths);

  // The window's file-dialog object.
  CommonDialog cdlFOpen;

 private:
  WindowToolkit& toolkit_;
  bool utf8_page_ = false;
  // The existing file that the Save dialog gave, having asked whether to
  // replace it; empty when the last one asked nothing.
  std::string confirmed_page_;
};

// The name under which the UTF-8 page setting is kept.
inline constexpr std::string_view kUtf8PageSetting = "utf8_page";

}  // namespace marbrook::window
