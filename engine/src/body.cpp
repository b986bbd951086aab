/*
 * Gets a converter for this encoding and page, then runs it once.
 */
#include "body.h"

#include "scan/scan.h"

namespace marbrook {

std::uint64_t ConvertBody(OutputFile& out, InputFile& in, Encoding encoding, bool utf8_page) {
  return scan::Converter(encoding, utf8_page)(out, in);
}

}  // namespace marbrook
