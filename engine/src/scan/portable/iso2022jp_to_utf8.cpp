// The portable kernel for ISO-2022-JP text on a UTF-8 page.
#include "scan/portable/vector.h"
#include "scan/readers/iso2022jp.h"
#include "scan/generic/body_scan.h"
#include "scan/kernels.h"

namespace marbrook::scan {

std::uint64_t ConvertIso2022JpToUtf8Portable(OutputFile& out, InputFile& in) {
  return ConvertWith<Iso2022JpText<Vector, true>>(out, in);
}

}  // namespace marbrook::scan
