// The wasm_simd128 ISO-2022-JP kernel, built with -msimd128.
#include "scan/wasm_simd128/vector.h"
#include "scan/iso2022jp/text.h"
#include "scan/generic/body_scan.h"
#include "scan/kernels.h"

namespace marbrook::scan {

std::uint64_t ConvertIso2022JpWasmSimd128(OutputFile& out, InputFile& in) {
  return ConvertWith<Iso2022JpText<Vector>>(out, in);
}

}  // namespace marbrook::scan
