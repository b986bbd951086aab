// CP932 text's kernels in the AVX2 family.
#include "scan/avx2/cp932_classify.h"
#include "scan/avx2/kernels.h"
#include "scan/avx2/vector.h"
#include "scan/generic/kernels.h"
#include "scan/readers/cp932.h"

namespace marbrook::scan::avx2 {

const PageKernels kCp932 = KernelsOf<Cp932Reader<ClassifyAvx2, Vector>>();

}  // namespace marbrook::scan::avx2
