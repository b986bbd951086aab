// The AVX2 EUC-JP kernel, built with AVX2 enabled; called only where the
// processor has it.
#include "scan/avx2/vector.h"
#include "scan/readers/eucjp.h"
#include "scan/generic/body_scan.h"
#include "scan/kernels.h"

namespace marbrook::scan {

std::uint64_t ConvertEucJpAvx2(OutputFile& out, InputFile& in) {
  return ConvertWith<EucJpText<Vector>>(out, in);
}

}  // namespace marbrook::scan
