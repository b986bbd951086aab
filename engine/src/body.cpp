#include "body.h"

#include "scan/scan.h"

namespace marbrook {

void ConvertBody(OutputFile& out, InputFile& in, Encoding encoding) { scan::Converter(encoding)(out, in); }

}  // namespace marbrook
