// The AVX2 kernel for EUC-JP text on a UTF-8 page, built with AVX2 enabled;
// called only where the processor has it.
#include "scan/avx2/vector.h"
#include "scan/eucjp/to_utf8.h"
#include "scan/generic/body_scan.h"
#include "scan/kernels.h"

namespace marbrook::scan {

std::uint64_t ConvertEucJpToUtf8Avx2(OutputFile& out, InputFile& in) {
  return ConvertWith<EucJpToUtf8Text<Vector>>(out, in);
}

}  // namespace marbrook::scan
