// The AVX2 kernel for ISO-2022-JP text on a UTF-8 page, built with AVX2
// enabled; called only where the processor has it.
#include "scan/avx2/vector.h"
#include "scan/readers/iso2022jp.h"
#include "scan/generic/body_scan.h"
#include "scan/kernels.h"

namespace marbrook::scan {

std::uint64_t ConvertIso2022JpToUtf8Avx2(OutputFile& out, InputFile& in) {
  return ConvertWith<Iso2022JpText<Vector, true>>(out, in);
}

}  // namespace marbrook::scan
