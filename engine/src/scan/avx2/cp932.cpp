// The AVX2 CP932 kernel, built with AVX2 enabled; called only where the
// processor has it.
#include "scan/avx2/cp932_classify.h"
#include "scan/avx2/vector.h"
#include "scan/readers/cp932.h"
#include "scan/generic/body_scan.h"
#include "scan/kernels.h"

namespace marbrook::scan {

std::uint64_t ConvertCp932Avx2(OutputFile& out, InputFile& in) {
  return ConvertWith<Cp932Text<ClassifyAvx2, Vector>>(out, in);
}

}  // namespace marbrook::scan
