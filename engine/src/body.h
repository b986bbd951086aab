#pragma once

// The conversion of a body: every line of the input, in its encoding.

#include "buffers.h"
#include "marbrook/engine.h"

namespace marbrook {

// Converts every line of `in`, text in `encoding`, until its end.
void ConvertBody(OutputFile& out, InputFile& in, Encoding encoding);

}  // namespace marbrook
