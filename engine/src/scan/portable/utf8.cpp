// UTF-8 text's kernels in the portable family.
#include "scan/portable/kernels.h"
#include "scan/portable/vector.h"
#include "scan/generic/kernels.h"
#include "scan/readers/utf8.h"

namespace marbrook::scan::portable {

const PageKernels kUtf8 = KernelsOf<Utf8Reader<Vector>>();

}  // namespace marbrook::scan::portable
