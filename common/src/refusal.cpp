#include "common/refusal.h"

#include "common/texts.h"
#include "marbrook/engine.h"

namespace marbrook {

std::string InputRefusal(const std::string& name, bool with_name, bool any_content, Run* run) {
  std::string reason;
  Content content;
  switch (CheckInput(name, reason, any_content ? nullptr : &content, run)) {
    case InputState::kReadable:
      // Named even in the window: what the file is, said of its name.
      if (content.kind != Content::Kind::kText) return RefusalText(text::kNotText, name, WhatItIs(content));
      return {};
    case InputState::kMissing:
      return with_name ? RefusalText(text::kNoInputFile, name, reason) : text::kNoInputFile;
    case InputState::kFolder:
      // The window's check words a folder as a missing file, as it always
      // has; the command line's message says what is there.
      return with_name ? RefusalText(text::kInputIsAFolder, name) : text::kNoInputFile;
    case InputState::kUnreadable:
      break;
  }
  return RefusalText(text::kInputUnreadable, with_name ? name : "", reason);
}

}  // namespace marbrook
