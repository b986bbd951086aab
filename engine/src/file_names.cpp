#include <memory>

#include "document.h"
#include "marbrook/engine.h"
#include "platform.h"

namespace marbrook {
namespace {

platform::RunRecord* RecordOf(Run* run) { return run != nullptr ? run->record() : nullptr; }

}  // namespace

InputState CheckInput(const std::string& name, std::string& reason, Content* content, Run* run) {
  reason.clear();
  bool missing = false;
  // Room that is not cleared first: only what the file holds is written.
  std::unique_ptr<char[]> head;
  std::size_t head_size = kContentHead;
  if (content != nullptr) head = std::make_unique_for_overwrite<char[]>(head_size);
  if (platform::CanReadSource(name, missing, reason, head.get(), &head_size, RecordOf(run))) {
    if (content != nullptr) *content = ContentOf(std::string_view(head.get(), head_size));
    return InputState::kReadable;
  }
  if (missing && platform::IsFolder(name)) {
    reason.clear();
    return InputState::kFolder;
  }
  return missing ? InputState::kMissing : InputState::kUnreadable;
}

// A file that is there but cannot be read counts as absent, and so does an exception.
bool FileExists(const std::string& name) {
  try {
    std::string reason;
    return CheckInput(name, reason) == InputState::kReadable;
  } catch (...) {
    return false;
  }
}

std::string HtmlFileName(std::string_view name) {
  // Only the last extension goes: "2026.01.05 議事録.txt" and "2026.02.10
  // 議事録.txt" must not both become 2026.html, one replacing the other's
  // page. A full stop in a folder's name does not count, nor one that the
  // name begins with, which names no extension (".notes").
  const std::size_t folder = platform::DirectoryPartLength(name);
  const std::size_t dot = name.rfind('.');
  std::string result(name.substr(0, dot != std::string_view::npos && dot > folder ? dot : name.size()));
  result += ".html";
  return result;
}

bool IsOtherThanAPage(const std::string& name, Run* run) {
  bool missing = false;
  std::string reason;
  // The second line of a page, and what may come before it.
  char head[128];
  std::size_t head_size = sizeof head;
  if (!platform::CanReadSource(name, missing, reason, head, &head_size, RecordOf(run))) return !missing;
  return !IsGeneratedPage(std::string_view(head, head_size));
}

// The folder part stays as it was given; only the last component is replaced.
std::string LongFileName(const std::string& name, Run* run) {
  const std::size_t head = platform::DirectoryPartLength(name);
  return name.substr(0, head) + platform::ListedName(name, head, RecordOf(run));
}

// False also when either file cannot be identified, so it does not prove that they differ.
bool SameFile(const std::string& a, const std::string& b, Run* run) {
  platform::FileId ia, ib;
  return platform::Identify(a, ia, RecordOf(run)) && platform::Identify(b, ib, RecordOf(run)) && ia == ib;
}

// `key` is left untouched on failure.
bool IdentifyFile(const std::string& name, FileKey& key, Run* run) {
  platform::FileId id;
  if (!platform::Identify(name, id, RecordOf(run))) return false;
  key = {id.volume, id.file};
  return true;
}

std::uint64_t FileSize(const std::string& name, Run* run) { return platform::SizeOf(name, RecordOf(run)); }

bool IsDeviceName(const std::string& name) { return platform::IsDeviceName(name); }

FileKind KindOf(const std::string& name, Run* run) { return platform::KindOf(name, RecordOf(run)); }

std::string PageRefusal(const std::string& name, Run* run) { return platform::PageRefusal(name, RecordOf(run)); }

int CompareNames(std::string_view a, std::string_view b) { return platform::CompareNames(a, b); }

void EndCleanlyOnSignals() { platform::EndCleanlyOnSignals(); }

}  // namespace marbrook
