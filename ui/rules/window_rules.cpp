#include "window_rules.h"

#include <cstdio>
#include <exception>
#include <string>

#include "common/refusal.h"
#include "common/texts.h"
#include "marbrook/build_info.h"
#include "marbrook/engine.h"

namespace marbrook::window {
namespace {

// Restores the pointer also when the conversion throws.
class WaitCursor {
 public:
  explicit WaitCursor(WindowToolkit& toolkit) : toolkit_(toolkit) { toolkit_.SetWaitCursor(true); }
  ~WaitCursor() { toolkit_.SetWaitCursor(false); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  WindowToolkit& toolkit_;
};

}  // namespace

std::string HelpDocumentPath(std::string_view executable, std::string_view separators) {
  const std::size_t slash = executable.find_last_of(separators);
  const std::string_view directory = slash == std::string_view::npos ? "." : executable.substr(0, slash);
  std::string_view name = slash == std::string_view::npos ? executable : executable.substr(slash + 1);
  // Only the last extension goes: "a.b.exe" looks for "a.b.TXT".
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  std::string path(directory);
  path += separators.front();
  path += name;
  path += ".TXT";
  return path;
}

std::string AboutText(std::string_view title, int major, int minor) {
  std::string minor_digits = std::to_string(minor);
  if (minor_digits.size() < 2) minor_digits.insert(0, 2 - minor_digits.size(), '0');
  std::string text(title);
  text += text::kAboutTitleTail;
  text += '#';
  text += title;
  text += text::kAboutVersion;
  text += std::to_string(major) + '.' + minor_digits;
  return text;
}

WindowRules::WindowRules(WindowToolkit& toolkit)
    : cdlFOpen([&toolkit](const FileDialogRequest& request) { return toolkit.RunFileDialog(request); }),
      toolkit_(toolkit) {}

void WindowRules::Start() {
  utf8_page_ = toolkit_.Setting(kUtf8PageSetting, false);
  toolkit_.SetChecked(Command::kUtf8Page, utf8_page_);
}

void WindowRules::SwitchUtf8Page() {
  utf8_page_ = !utf8_page_;
  toolkit_.KeepSetting(kUtf8PageSetting, utf8_page_);
  toolkit_.SetChecked(Command::kUtf8Page, utf8_page_);
}

void WindowRules::ParCheck(bool& Passed) {
  Passed = false;
  const std::string input = toolkit_.Text(TextBox::txtIFname);
  const std::string output = toolkit_.Text(TextBox::txtOFname);
  // A name of blanks only is not empty.
  if (input.empty() || output.empty()) {
    toolkit_.Warn(text::kNoFileName);
    return;
  }
  // A device is no file: neither read nor written, nor compared.
  if (IsDeviceName(input) || IsDeviceName(output)) {
    toolkit_.Warn(text::kDeviceName);
    return;
  }
  // Before the existence test: one missing file under one name is the same.
  if (input == output || SameFile(input, output)) {
    toolkit_.Warn(text::kSameFile);
    return;
  }
  if (const std::string refusal = InputRefusal(input, false); !refusal.empty()) {
    toolkit_.Warn(refusal);
    return;
  }
  // Named with its reason: the name alone would not tell what is wrong.
  if (const std::string reason = PageRefusal(output); !reason.empty()) {
    toolkit_.Warn(RefusalText(text::kPageRefused, output, reason));
    return;
  }
  Passed = true;
}

void WindowRules::Run(Command command) {
  switch (command) {
    case Command::kNone:
      return;
    case Command::kConvert:
      return Convert();
    case Command::kQuit:
      return Quit();
    case Command::kBrowseInput:
      return BrowseInput();
    case Command::kBrowseOutput:
      return BrowseOutput();
    case Command::kUtf8Page:
      return SwitchUtf8Page();
    case Command::kHelpDocument:
      return OpenHelpDocument();
    case Command::kHomePage:
      return OpenHomePage();
    case Command::kAbout:
      return ShowAbout();
  }
}

void WindowRules::Convert() {
  bool passed = false;
  ParCheck(passed);
  if (!passed) return;
  // An output that is there already is named and said to be replaced, and
  // only Yes chosen on purpose replaces it: a mistyped name must not cost a
  // file. A name the Save dialog gave, which asked about it there, is not
  // asked about again while the box holds it.
  const std::string page = toolkit_.Text(TextBox::txtOFname);
  if (FileKey existing; page != confirmed_page_ && IdentifyFile(page, existing)) {
    const std::string question = text::kReplaceQuestionHead + page + text::kReplaceQuestionTail;
    if (!toolkit_.Ask(question, Answer::kNo)) return;
  } else if (!toolkit_.Ask(text::kConvertQuestion, Answer::kYes)) {
    return;
  }

  // A failure is shown and the window stays, with what the user typed.
  std::string failure;
  bool failed = false;
  Conversion conversion;
  {
    const WaitCursor hourglass(toolkit_);
    const std::string output = toolkit_.Text(TextBox::txtOFname);
    const std::string input = toolkit_.Text(TextBox::txtIFname);
    const std::string title = toolkit_.Text(TextBox::txtTitle);
    try {
      conversion = ConvertFile(output, input, title, std::nullopt, utf8_page_);
    } catch (const NotText& e) {
      // A FIFO, which the check leaves unread.
      failure = RefusalText(text::kNotText, e.what(), WhatItIs(e.content()));
      failed = true;
    } catch (const std::exception& e) {
      failure = e.what();
      failed = true;
    }
  }
  if (failed) {
    toolkit_.Warn(failure);
    return;
  }
  std::string done = text::kConverted;
  if (conversion.replaced > 0) {
    char note[128];
    std::snprintf(note, sizeof note, text::kReplaced, static_cast<unsigned long long>(conversion.replaced));
    done += "\r\n";
    done += note;
  }
  toolkit_.Inform(done);
}

void WindowRules::Quit() { toolkit_.Close(); }

void WindowRules::BrowseInput() {
  cdlFOpen.CancelError = true;
  cdlFOpen.FileName = toolkit_.Text(TextBox::txtIFname);
  cdlFOpen.Filter = text::kOpenFilter;
  cdlFOpen.Flags = 0;
  // A failed dialog counts as accepted: the box gets whatever FileName holds.
  if (cdlFOpen.ShowOpen() == CommonDialog::kCancelled) return;
  toolkit_.SetText(TextBox::txtIFname, cdlFOpen.FileName);
}

void WindowRules::BrowseOutput() {
  cdlFOpen.CancelError = true;
  cdlFOpen.DefaultExt = text::kPageExtension;
  // A box of blanks is not empty. With both boxes empty the name of the
  // previous dialog stays.
  const std::string output = toolkit_.Text(TextBox::txtOFname);
  const std::string input = toolkit_.Text(TextBox::txtIFname);
  if (!output.empty()) {
    cdlFOpen.FileName = output;
  } else if (!input.empty()) {
    cdlFOpen.FileName = HtmlFileName(input);
  }
  cdlFOpen.Filter = text::kSaveFilter;
  cdlFOpen.Flags = CommonDialog::kOverwritePrompt;
  const CommonDialog::Outcome outcome = cdlFOpen.ShowSave();
  if (outcome == CommonDialog::kCancelled) return;
  toolkit_.SetText(TextBox::txtOFname, cdlFOpen.FileName);
  // The dialog asked before it gave a file that is there.
  FileKey existing;
  const bool asked = outcome == CommonDialog::kAccepted && IdentifyFile(cdlFOpen.FileName, existing);
  confirmed_page_ = asked ? cdlFOpen.FileName : std::string();
}

void WindowRules::OpenHelpDocument() {
  const std::string path = HelpDocumentPath(toolkit_.ExecutablePath());
  if (!FileExists(path)) {
    toolkit_.Warn(text::kNoHelpDocument);
    return;
  }
  // Where this program is the desktop's one for text, the desktop would
  // hand the document back to it, to be converted.
  if (toolkit_.DesktopOpensDocument(path)) {
    // The desktop's program may still fail to start (a terminal editor
    // without a terminal): then the document is shown here after all.
    toolkit_.ShellOpenDocument(path, [this, path] { toolkit_.ShowDocument(path); });
  } else {
    toolkit_.ShowDocument(path);
  }
}

void WindowRules::OpenHomePage() { toolkit_.ShellOpenAddress(build::kHomePage); }

void WindowRules::ShowAbout() {
  toolkit_.ShellAbout(AboutText(build::kTitle, build::kVersionMajor, build::kVersionMinor), build::kCopyright);
}

void WindowRules::DropFiles(const std::vector<std::string>& paths) {
  if (!paths.empty()) toolkit_.SetText(TextBox::txtIFname, paths.front());
}

}  // namespace marbrook::window
