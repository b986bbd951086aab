#include "title.h"

#include <cstdint>

#include "platform.h"
#include "utf8.h"

namespace marbrook {

namespace {

std::string TitleWith(bool (*append)(char32_t, std::string&), std::string_view utf8) {
  std::string out;
  while (!utf8.empty()) {
    const Utf8Sequence sequence = DecodeUtf8(utf8);
    if (sequence.length <= 1) {
      // ASCII, or a byte that begins no character: kept as it is.
      out += utf8.front();
      utf8.remove_prefix(1);
      continue;
    }
    if (!append(sequence.code, out)) {
      out += "&#" + std::to_string(static_cast<std::uint32_t>(sequence.code)) + ";";
    }
    utf8.remove_prefix(sequence.length);
  }
  return out;
}

}  // namespace

std::string TitleToCp932(std::string_view utf8) { return TitleWith(platform::AppendCp932, utf8); }

std::string TitleToEucJp(std::string_view utf8) { return TitleWith(platform::AppendEucJp, utf8); }

}  // namespace marbrook
