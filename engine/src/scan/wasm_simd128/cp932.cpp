// The wasm_simd128 CP932 kernel, built with -msimd128.
#include "scan/wasm_simd128/cp932_classify.h"
#include "scan/wasm_simd128/vector.h"
#include "scan/cp932/text.h"
#include "scan/generic/body_scan.h"
#include "scan/kernels.h"

namespace marbrook::scan {

std::uint64_t ConvertCp932WasmSimd128(OutputFile& out, InputFile& in) {
  return ConvertWith<Cp932Text<ClassifyWasmSimd128, Vector>>(out, in);
}

}  // namespace marbrook::scan
