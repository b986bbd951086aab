// UTF-8 text's kernels in the wasm_simd128 family.
#include "scan/generic/kernels.h"
#include "scan/readers/utf8.h"
#include "scan/wasm_simd128/kernels.h"
#include "scan/wasm_simd128/vector.h"

namespace marbrook::scan::wasm_simd128 {

const PageKernels kUtf8 = KernelsOf<Utf8Reader<Vector>>();

}  // namespace marbrook::scan::wasm_simd128
