// The portable EUC-JP kernel: eight bytes at a time in a word.
#include "scan/eucjp/text.h"
#include "scan/generic/body_scan.h"
#include "scan/kernels.h"
#include "scan/portable/vector.h"

namespace marbrook::scan {

void ConvertEucJpPortable(OutputFile& out, InputFile& in) { ConvertWith<EucJpText<Vector>>(out, in); }

}  // namespace marbrook::scan
