// The portable CP932 kernel.
#include "scan/portable/cp932_classify.h"
#include "scan/portable/vector.h"
#include "scan/readers/cp932.h"
#include "scan/generic/body_scan.h"
#include "scan/kernels.h"

namespace marbrook::scan {

std::uint64_t ConvertCp932Portable(OutputFile& out, InputFile& in) {
  return ConvertWith<Cp932Text<ClassifyPortable, Vector>>(out, in);
}

}  // namespace marbrook::scan
