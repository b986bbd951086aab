/*
 * Offers the CP932 character rules and the conversion calls as thin wrappers over the scan layer,
 * whose tables and converter they share.
 */
#include "line.h"

#include "scan/cp932.h"
#include "scan/rules.h"
#include "scan/scan.h"

namespace marbrook {

// Double-byte codes are negative as signed 16-bit numbers, 0x82A0 being -32096, so the sign check
// keeps them from the byte test.
bool IsUrlChar(CharCode c) { return c >= 0 && scan::IsUrlByte(static_cast<unsigned>(c)); }

bool IsHalfKana(CharCode c) { return c >= 0 && scan::cp932::IsKanaByte(static_cast<unsigned>(c)); }

bool IsUrlScheme(std::string_view text) {
  for (std::string_view scheme : scan::kSchemes) {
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
  std::string anchor(scan::kAnchorOpen);
  anchor += address;
  anchor += scan::kAnchorMiddle;
  anchor += address;
  anchor += scan::kAnchorClose;
  return anchor;
}

// The last argument stops the converter after one line; ConvertBody passes false.
void ConvertLine(OutputFile& out, InputFile& in) { scan::Converter()(out, in, true); }

void ConvertBody(OutputFile& out, InputFile& in, Encoding encoding) { scan::Converter(encoding)(out, in, false); }

}  // namespace marbrook
