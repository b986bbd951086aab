// The portable UTF-8 scan, in a unit of its own, so that each encoding's
// scan is compiled as if it were the only one.
#include "body_scan.h"

namespace marbrook::scan {

void ConvertUtf8Portable(OutputFile& out, InputFile& in, bool one_line) {
  ConvertWith<Utf8Text<Utf8StopsPortable, UrlEndPortable>>(out, in, one_line);
}

}  // namespace marbrook::scan
