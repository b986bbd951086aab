// EUC-JP text's kernels in the portable family.
#include "scan/portable/kernels.h"
#include "scan/portable/vector.h"
#include "scan/generic/kernels.h"
#include "scan/readers/eucjp.h"

namespace marbrook::scan::portable {

const PageKernels kEucJp = KernelsOf<EucJpReader<Vector>>();

}  // namespace marbrook::scan::portable
