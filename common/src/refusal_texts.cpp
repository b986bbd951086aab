// The refusals' texts that need no file: also the WebAssembly module's.
#include <string>

#include "common/message.h"
#include "common/refusal.h"
#include "common/texts.h"
#include "marbrook/engine.h"

namespace marbrook {

// Message takes the file ahead of the text, so the first two arguments trade places; with three
// string views, a swapped pair would still compile.
std::string RefusalText(std::string_view text, std::string_view file, std::string_view reason) {
  return Message(file, text, reason);
}

std::string WhatItIs(const Content& content) {
  // Owned copy, because the image, archive and executable cases append their wording to it.
  const std::string format(content.format);
  switch (content.kind) {
    // Text needs no description and leaves the switch for the empty string below.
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

std::string NotTextRefusal(std::string_view name, const Content& content) {
  return RefusalText(text::kNotText, name, WhatItIs(content));
}

// The label is quoted through QuotedName, and the usable labels follow in parentheses.
std::string EncodingNameRefusal(std::string_view label) {
  return "文字コード名「" + QuotedName(label) + "」は使えません (" + EncodingLabels() + ").";
}

std::string PageEncodingRefusal(std::string_view label) {
  return "ページの文字コードは utf-8 だけを指定できます: " + QuotedName(label);
}

}  // namespace marbrook
