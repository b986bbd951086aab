// ISO-2022-JP text's kernels in the AVX2 family.
#include "scan/avx2/kernels.h"
#include "scan/avx2/vector.h"
#include "scan/generic/kernels.h"
#include "scan/readers/iso2022jp.h"

namespace marbrook::scan::avx2 {

const PageKernels kIso2022Jp = KernelsOf<Iso2022JpReader<Vector>>();

}  // namespace marbrook::scan::avx2
