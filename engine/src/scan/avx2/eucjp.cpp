// EUC-JP text's kernels in the AVX2 family.
#include "scan/avx2/kernels.h"
#include "scan/avx2/vector.h"
#include "scan/generic/kernels.h"
#include "scan/readers/eucjp.h"

namespace marbrook::scan::avx2 {

const PageKernels kEucJp = KernelsOf<EucJpReader<Vector>>();

}  // namespace marbrook::scan::avx2
