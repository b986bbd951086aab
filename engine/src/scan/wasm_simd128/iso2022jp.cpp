// ISO-2022-JP text's kernels in the wasm_simd128 family.
#include "scan/generic/kernels.h"
#include "scan/readers/iso2022jp.h"
#include "scan/wasm_simd128/kernels.h"
#include "scan/wasm_simd128/vector.h"

namespace marbrook::scan::wasm_simd128 {

const PageKernels kIso2022Jp = KernelsOf<Iso2022JpReader<Vector>>();

}  // namespace marbrook::scan::wasm_simd128
