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

namespace {

std::string WhatItIs(const Content& content) {
  const std::string format(content.format);
  switch (content.kind) {
    case Content::Kind::kText:
      break;
    case Content::Kind::kNulBytes:
      return text::kNulBytes;
    case Content::Kind::kImage:
      return format + text::kImageFormat;
    case Content::Kind::kArchive:
      return format + text::kArchiveFormat;
    case Content::Kind::kExecutable:
      return format + text::kExecutableFormat;
  }
  return {};
}

}  // namespace

std::string NotTextRefusal(std::string_view file, const Content& content) {
  return RefusalText(text::kNotText, file, WhatItIs(content));
}

std::string InputRefusal(const std::string& name, bool with_name, bool any_content, Run* run) {
  std::string reason;
  Content content;
  switch (CheckInput(name, reason, any_content ? nullptr : &content, run)) {
    case InputState::kReadable:
      // Named even in the window: what the file is, said of its name.
      if (content.kind != Content::Kind::kText) return NotTextRefusal(name, content);
      return {};
    case InputState::kMissing:
      return with_name ? RefusalText(text::kNoInputFile, name, reason) : text::kNoInputFile;
    case InputState::kUnreadable:
      break;
  }
  return RefusalText(text::kInputUnreadable, with_name ? name : "", reason);
}

}  // namespace marbrook
