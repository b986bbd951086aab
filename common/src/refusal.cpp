#include "common/refusal.h"

#include "common/texts.h"
#include "marbrook/engine.h"

namespace marbrook {

std::string RefusalText(std::string_view text, std::string_view file, std::string_view reason) {
  std::string refusal(text);
  if (!file.empty()) refusal.append(" ").append(file);
  if (!reason.empty()) refusal.append(file.empty() ? " " : ": ").append(reason);
  return refusal;
}

std::string InputRefusal(const std::string& name, bool with_name, Run* run) {
  std::string reason;
  switch (CheckInput(name, reason, run)) {
    case InputState::kReadable:
      return {};
    case InputState::kMissing:
      return with_name ? RefusalText(text::kNoInputFile, name, reason) : text::kNoInputFile;
    case InputState::kUnreadable:
      break;
  }
  return RefusalText(text::kInputUnreadable, with_name ? name : "", reason);
}

}  // namespace marbrook
