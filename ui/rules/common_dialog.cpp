/*
 * Turns a Filter setting into entries and runs the one file dialog for opening or saving. Both
 * Show functions differ only in the mode they pass on; the settings are copied into a request, the
 * runner is called, and its status is mapped to an outcome. FileName is written only on
 * acceptance.
 */
#include "common_dialog.h"

namespace marbrook::window {
namespace {

// Gives one part more than there are separators, empty ones included, so an empty text gives one
// empty part. The parts are views into the caller's text.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::vector<std::pair<std::string, std::vector<std::string>>> FilterEntries(std::string_view filter) {
  std::vector<std::pair<std::string, std::vector<std::string>>> entries;
  if (filter.empty()) return entries;
  const std::vector<std::string_view> parts = Split(filter, '|');
  // Steps by description and pattern pairs: "A|*.a|B" gives three parts, and i = 2 ends the loop
  // before B.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::vector<std::string> patterns;
    for (const std::string_view pattern : Split(parts[i + 1], ';')) {
      if (const std::string_view p = Trimmed(pattern); !p.empty()) patterns.emplace_back(p);
    }
    entries.emplace_back(std::string(parts[i]), std::move(patterns));
  }
  return entries;
}

CommonDialog::Outcome CommonDialog::ShowOpen() { return Show(FileDialogRequest::Mode::kOpen); }

CommonDialog::Outcome CommonDialog::ShowSave() { return Show(FileDialogRequest::Mode::kSave); }

CommonDialog::Outcome CommonDialog::Show(FileDialogRequest::Mode mode) {
  FileDialogResult result;
  try {
    // An empty runner throws when called, so that too ends as kFailed.
    FileDialogRequest request;
    request.mode = mode;
    request.file_name = FileName;
    request.filter = Filter;
    request.overwrite_prompt = mode == FileDialogRequest::Mode::kSave && (Flags & kOverwritePrompt) != 0;
    request.default_ext = DefaultExt;
    result = run_(request);
  } catch (...) {
    return kFailed;
  }
  switch (result.status) {
    case FileDialogResult::Status::kAccepted:
      FileName = result.path;
      return kAccepted;
    case FileDialogResult::Status::kCancelled:
      return CancelError ? kCancelled : kAccepted;
    case FileDialogResult::Status::kFailed:
      break;
  }
  return kFailed;
}

}  // namespace marbrook::window
