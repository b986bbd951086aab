// The AVX2 ISO-2022-JP kernel, built with AVX2 enabled; called only where
// the processor has it.
#include "scan/avx2/vector.h"
#include "scan/generic/body_scan.h"
#include "scan/readers/iso2022jp.h"
#include "scan/kernels.h"

namespace marbrook::scan {

std::uint64_t ConvertIso2022JpAvx2(OutputFile& out, InputFile& in) {
  return ConvertWith<Iso2022JpText<Vector>>(out, in);
}

}  // namespace marbrook::scan
