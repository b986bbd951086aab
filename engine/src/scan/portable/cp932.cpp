// CP932 text's kernels in the portable family.
#include "scan/portable/cp932_classify.h"
#include "scan/portable/kernels.h"
#include "scan/portable/vector.h"
#include "scan/generic/kernels.h"
#include "scan/readers/cp932.h"

namespace marbrook::scan::portable {

const PageKernels kCp932 = KernelsOf<Cp932Reader<ClassifyPortable, Vector>>();

}  // namespace marbrook::scan::portable
