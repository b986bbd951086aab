// The wasm_simd128 kernel for ISO-2022-JP text on a UTF-8 page, built with -msimd128.
#include "scan/wasm_simd128/vector.h"
#include "scan/iso2022jp/text.h"
#include "scan/generic/body_scan.h"
#include "scan/kernels.h"

namespace marbrook::scan {

std::uint64_t ConvertIso2022JpToUtf8WasmSimd128(OutputFile& out, InputFile& in) {
  return ConvertWith<Iso2022JpText<Vector, true>>(out, in);
}

}  // namespace marbrook::scan
