// EUC-JP text's kernels in the wasm_simd128 family.
#include "scan/generic/kernels.h"
#include "scan/readers/eucjp.h"
#include "scan/wasm_simd128/kernels.h"
#include "scan/wasm_simd128/vector.h"

namespace marbrook::scan::wasm_simd128 {

const PageKernels kEucJp = KernelsOf<EucJpReader<Vector>>();

}  // namespace marbrook::scan::wasm_simd128
