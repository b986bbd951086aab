// The portable UTF-8 kernel: eight bytes at a time in a word.
#include "scan/generic/body_scan.h"
#include "scan/kernels.h"
#include "scan/portable/vector.h"
#include "scan/utf8/text.h"

namespace marbrook::scan {

void ConvertUtf8Portable(OutputFile& out, InputFile& in) { ConvertWith<Utf8Text<Vector>>(out, in); }

}  // namespace marbrook::scan
