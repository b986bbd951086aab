// The portable kernel for CP932 text on a UTF-8 page.
#include "scan/portable/cp932_classify.h"
#include "scan/portable/vector.h"
#include "scan/cp932/to_utf8.h"
#include "scan/generic/body_scan.h"
#include "scan/kernels.h"

namespace marbrook::scan {

std::uint64_t ConvertCp932ToUtf8Portable(OutputFile& out, InputFile& in) {
  return ConvertWith<Cp932ToUtf8Text<ClassifyPortable, Vector>>(out, in);
}

}  // namespace marbrook::scan
