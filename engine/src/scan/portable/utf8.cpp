// The portable UTF-8 kernel: eight bytes at a time in a word.
#include "scan/generic/body_scan.h"
#include "scan/kernels.h"
#include "scan/portable/vector.h"
#include "scan/readers/utf8.h"

namespace marbrook::scan {

std::uint64_t ConvertUtf8Portable(OutputFile& out, InputFile& in) {
  return ConvertWith<Utf8Text<Vector>>(out, in);
}

}  // namespace marbrook::scan
