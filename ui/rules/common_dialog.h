#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace marbrook::window {

// One showing of a file dialog, as a toolkit is asked for it. Texts UTF-8.
struct FileDialogRequest {
  enum class Mode { kOpen, kSave };
  Mode mode = Mode::kOpen;
  std::string file_name;  // the initial name: empty, relative or absolute
  std::string filter;     // the Filter setting, see FilterEntries
  bool overwrite_prompt = false;  // ask before an existing file is chosen
  std::string default_ext;        // without the dot; empty for none
};

struct FileDialogResult {
  enum class Status { kAccepted, kCancelled, kFailed };
  Status status = Status::kCancelled;
  std::string path;  // the chosen file's full path when accepted
};

// Shows the dialog modal to the window and returns when the user has closed
// it. May throw; that counts as a failed dialog.
using FileDialogRunner = std::function<FileDialogResult(const FileDialogRequest&)>;

// The entries of a Filter setting: "A|*.a;*.b|All|*.*" gives
// {"A", {"*.a", "*.b"}} and {"All", {"*.*"}}. A description without its
// patterns at the end is left out; blanks around a pattern are dropped.
std::vector<std::pair<std::string, std::vector<std::string>>> FilterEntries(std::string_view filter);

// The window's one file-dialog object, cdlFOpen, serving both the Open and
// the Save dialog. Its settings keep their values from one use to the next;
// each caller sets only what it needs.
class CommonDialog {
 public:
  enum Outcome { kAccepted, kCancelled, kFailed };

  // The one bit of Flags that is honoured: in the Save dialog, ask before an
  // existing file is chosen. Win32's OFN_OVERWRITEPROMPT has the same value.
  static constexpr int kOverwritePrompt = 2;

  explicit CommonDialog(FileDialogRunner run) : run_(std::move(run)) {}

  // True: a cancel comes back as kCancelled. False: as kAccepted, with
  // FileName as it was.
  bool CancelError = false;
  // Before a dialog the initial name; after an accepted one the full path of
  // the chosen file. A cancelled or failed dialog leaves it as it was.
  std::string FileName;
  std::string Filter;
  int Flags = 0;
  // Appended by the dialog to a name typed without an extension; empty for
  // none.
  std::string DefaultExt;

  // Never throw: whatever goes wrong in the dialog comes back as kFailed.
  Outcome ShowOpen();
  Outcome ShowSave();

 private:
  Outcome Show(FileDialogRequest::Mode mode);

  FileDialogRunner run_;
};

}  // namespace marbrook::window
