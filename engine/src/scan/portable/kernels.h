#pragma once

// What the portable family builds: each text's kernels, a unit a text, and the searches
// for a file's first byte above 0x7F. No vector instructions: eight bytes at a time in a word.

#include <cstddef>

#include "scan/family.h"

namespace marbrook::scan::portable {

extern const PageKernels kCp932, kUtf8, kEucJp, kIso2022Jp;
std::size_t AsciiPrefix(const Byte* p, std::size_t n);
std::size_t PlainPrefix(const Byte* p, std::size_t n);
extern const Family kFamily;

}  // namespace marbrook::scan::portable
