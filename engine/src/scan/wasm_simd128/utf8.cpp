// The wasm_simd128 UTF-8 kernel, built with -msimd128.
#include "scan/wasm_simd128/vector.h"
#include "scan/utf8/text.h"
#include "scan/generic/body_scan.h"
#include "scan/kernels.h"

namespace marbrook::scan {

std::uint64_t ConvertUtf8WasmSimd128(OutputFile& out, InputFile& in) {
  return ConvertWith<Utf8Text<Vector>>(out, in);
}

}  // namespace marbrook::scan
