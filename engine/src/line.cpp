#include "line.h"

#include "scan/scan.h"

namespace marbrook {

bool IsUrlChar(CharCode c) { return c >= 0 && scan::IsUrlByte(static_cast<unsigned>(c)); }

bool IsHalfKana(CharCode c) { return c >= 161 && c <= 223; }

bool IsUrlScheme(std::string_view text) {
  for (std::string_view scheme : kSchemes) {
    if (text.substr(0, scheme.size()) == scheme) return true;
  }
  return false;
}

std::size_t UrlLength(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && scan::IsUrlByte(static_cast<unsigned char>(text[n]))) ++n;
  return n;
}

std::string MakeAnchor(std::string_view address) {
  std::string anchor = "<a href=\"";
  anchor += address;
  anchor += "\">";
  anchor += address;
  anchor += "</a>";
  return anchor;
}

void ConvertLine(OutputFile& out, InputFile& in) { scan::Converter()(out, in, true); }

void ConvertBody(OutputFile& out, InputFile& in) { scan::Converter()(out, in, false); }

}  // namespace marbrook
