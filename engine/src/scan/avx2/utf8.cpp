// UTF-8 text's kernels in the AVX2 family.
#include "scan/avx2/kernels.h"
#include "scan/avx2/vector.h"
#include "scan/generic/kernels.h"
#include "scan/readers/utf8.h"

namespace marbrook::scan::avx2 {

const PageKernels kUtf8 = KernelsOf<Utf8Reader<Vector>>();

}  // namespace marbrook::scan::avx2
