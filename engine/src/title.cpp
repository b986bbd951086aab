#include "title.h"

#include <cstdint>

#include "platform.h"

namespace marbrook {
namespace {

// Length of the well-formed UTF-8 sequence at the start of `s`, 0 if none.
std::size_t SequenceLength(std::string_view s, char32_t& code) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = b(0);
  std::size_t n;
  char32_t min;
  if (lead < 0x80) {
    code = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2, min = 0x80, code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3, min = 0x800, code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4, min = 0x10000, code = lead & 0x07u;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (b(i) & 0x3Fu);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

std::string TitleToCp932(std::string_view utf8) {
  std::string out;
  while (!utf8.empty()) {
    char32_t code = 0;
    const std::size_t n = SequenceLength(utf8, code);
    if (n == 0) {
      out += utf8.front();
      utf8.remove_prefix(1);
      continue;
    }
    if (n == 1) {
      out += utf8.front();
    } else if (!platform::AppendCp932(code, out)) {
      out += "&#" + std::to_string(static_cast<std::uint32_t>(code)) + ";";
    }
    utf8.remove_prefix(n);
  }
  return out;
}

}  // namespace marbrook
