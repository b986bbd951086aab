// The AVX2 UTF-8 kernel, built with AVX2 enabled; called only where the
// processor has it.
#include "scan/avx2/vector.h"
#include "scan/generic/body_scan.h"
#include "scan/kernels.h"
#include "scan/readers/utf8.h"

namespace marbrook::scan {

std::uint64_t ConvertUtf8Avx2(OutputFile& out, InputFile& in) {
  return ConvertWith<Utf8Text<Vector>>(out, in);
}

}  // namespace marbrook::scan
