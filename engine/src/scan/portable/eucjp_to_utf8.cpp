// The portable kernel for EUC-JP text on a UTF-8 page.
#include "scan/portable/vector.h"
#include "scan/eucjp/to_utf8.h"
#include "scan/generic/body_scan.h"
#include "scan/kernels.h"

namespace marbrook::scan {

std::uint64_t ConvertEucJpToUtf8Portable(OutputFile& out, InputFile& in) {
  return ConvertWith<EucJpToUtf8Text<Vector>>(out, in);
}

}  // namespace marbrook::scan
