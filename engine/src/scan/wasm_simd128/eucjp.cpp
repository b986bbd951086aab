// The wasm_simd128 EUC-JP kernel, built with -msimd128.
#include "scan/wasm_simd128/vector.h"
#include "scan/eucjp/text.h"
#include "scan/generic/body_scan.h"
#include "scan/kernels.h"

namespace marbrook::scan {

std::uint64_t ConvertEucJpWasmSimd128(OutputFile& out, InputFile& in) {
  return ConvertWith<EucJpText<Vector>>(out, in);
}

}  // namespace marbrook::scan
