#include "title.h"

#include <iconv.h>

#include <cstdint>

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

class Converter {
 public:
  Converter() : cd_(iconv_open("CP932", "UTF-8")) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Appends the CP932 form of one UTF-8 character; false when it has none.
  bool Append(std::string_view character, std::string& out) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return false;
    char in_buf[4];
    char out_buf[8];
    character.copy(in_buf, character.size());
    char* in = in_buf;
    char* o = out_buf;
    std::size_t in_left = character.size();
    std::size_t out_left = sizeof out_buf;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd_, &in, &in_left, &o, &out_left) == static_cast<std::size_t>(-1) || in_left != 0) {
      return false;
    }
    out.append(out_buf, static_cast<std::size_t>(o - out_buf));
    return true;
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::string TitleToCp932(std::string_view utf8) {
  Converter converter;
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
    } else if (!converter.Append(utf8.substr(0, n), out)) {
      out += "&#" + std::to_string(static_cast<std::uint32_t>(code)) + ";";
    }
    utf8.remove_prefix(n);
  }
  return out;
}

}  // namespace marbrook
