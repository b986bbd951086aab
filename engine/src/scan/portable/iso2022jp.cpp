// The portable ISO-2022-JP kernel: eight bytes at a time in a word.
#include "scan/generic/body_scan.h"
#include "scan/readers/iso2022jp.h"
#include "scan/kernels.h"
#include "scan/portable/vector.h"

namespace marbrook::scan {

std::uint64_t ConvertIso2022JpPortable(OutputFile& out, InputFile& in) {
  return ConvertWith<Iso2022JpText<Vector>>(out, in);
}

}  // namespace marbrook::scan
