// The portable EUC-JP kernel: eight bytes at a time in a word.
#include "scan/readers/eucjp.h"
#include "scan/generic/body_scan.h"
#include "scan/kernels.h"
#include "scan/portable/vector.h"

namespace marbrook::scan {

std::uint64_t ConvertEucJpPortable(OutputFile& out, InputFile& in) {
  return ConvertWith<EucJpText<Vector>>(out, in);
}

}  // namespace marbrook::scan
