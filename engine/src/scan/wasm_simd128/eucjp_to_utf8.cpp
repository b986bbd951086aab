// The wasm_simd128 kernel for EUC-JP text on a UTF-8 page, built with -msimd128.
#include "scan/wasm_simd128/vector.h"
#include "scan/eucjp/to_utf8.h"
#include "scan/generic/body_scan.h"
#include "scan/kernels.h"

namespace marbrook::scan {

std::uint64_t ConvertEucJpToUtf8WasmSimd128(OutputFile& out, InputFile& in) {
  return ConvertWith<EucJpToUtf8Text<Vector>>(out, in);
}

}  // namespace marbrook::scan
