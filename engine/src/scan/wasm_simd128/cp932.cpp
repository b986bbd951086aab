// CP932 text's kernels in the wasm_simd128 family.
#include "scan/generic/kernels.h"
#include "scan/readers/cp932.h"
#include "scan/wasm_simd128/cp932_classify.h"
#include "scan/wasm_simd128/kernels.h"
#include "scan/wasm_simd128/vector.h"

namespace marbrook::scan::wasm_simd128 {

const PageKernels kCp932 = KernelsOf<Cp932Reader<ClassifyWasmSimd128, Vector>>();

}  // namespace marbrook::scan::wasm_simd128
