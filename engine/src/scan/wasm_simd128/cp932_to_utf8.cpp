// The wasm_simd128 kernel for CP932 text on a UTF-8 page, built with -msimd128.
#include "scan/wasm_simd128/cp932_classify.h"
#include "scan/wasm_simd128/vector.h"
#include "scan/cp932/to_utf8.h"
#include "scan/generic/body_scan.h"
#include "scan/kernels.h"

namespace marbrook::scan {

std::uint64_t ConvertCp932ToUtf8WasmSimd128(OutputFile& out, InputFile& in) {
  return ConvertWith<Cp932ToUtf8Text<ClassifyWasmSimd128, Vector>>(out, in);
}

}  // namespace marbrook::scan
