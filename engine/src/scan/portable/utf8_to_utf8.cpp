// The portable kernel for UTF-8 text on a UTF-8 page.
#include "scan/portable/vector.h"
#include "scan/generic/body_scan.h"
#include "scan/kernels.h"
#include "scan/utf8/to_utf8.h"

namespace marbrook::scan {

std::uint64_t ConvertUtf8ToUtf8Portable(OutputFile& out, InputFile& in) {
  return ConvertWith<Utf8ToUtf8Text<Vector>>(out, in);
}

}  // namespace marbrook::scan
