// The refusals' texts, which need no file: also the WebAssembly module's.
#include <string>

#include "common/refusal.h"
#include "common/texts.h"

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

std::string NotTextRefusal(std::string_view name, const Content& content) {
  return RefusalText(text::kNotText, name, WhatItIs(content));
}

std::string EncodingNameRefusal(std::string_view label) {
  return "文字コード名「" + std::string(label) + "」は使えません (" + EncodingLabels() + ").";
}

std::string PageEncodingRefusal(std::string_view label) {
  return "ページの文字コードは utf-8 だけを指定できます: " + std::string(label);
}

}  // namespace marbrook
