#pragma once

// The conversion of a body: every line of the input, in its encoding.

#include <cstdint>

#include "buffers.h"
#include "marbrook/engine.h"

namespace marbrook {

// Converts every line of `in`, text in `encoding`, until its end, onto a
// page in that encoding or, `utf8_page`, in UTF-8. Returns how often a byte
// or more did not decode and was written as U+FFFD.
std::uint64_t ConvertBody(OutputFile& out, InputFile& in, Encoding encoding, bool utf8_page = false);

}  // namespace marbrook
