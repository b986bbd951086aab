// ISO-2022-JP text's kernels in the portable family.
#include "scan/portable/kernels.h"
#include "scan/portable/vector.h"
#include "scan/generic/kernels.h"
#include "scan/readers/iso2022jp.h"

namespace marbrook::scan::portable {

const PageKernels kIso2022Jp = KernelsOf<Iso2022JpReader<Vector>>();

}  // namespace marbrook::scan::portable
