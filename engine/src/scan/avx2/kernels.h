#pragma once

// What the AVX2 family builds: each text's kernels, a unit a text, and the searches
// for a file's first byte above 0x7F. Built with AVX2, BMI1 and BMI2 enabled; called only where the processor has them.

#include <cstddef>

#include "scan/family.h"

namespace marbrook::scan::avx2 {

extern const PageKernels kCp932, kUtf8, kEucJp, kIso2022Jp;
std::size_t AsciiPrefix(const Byte* p, std::size_t n);
std::size_t PlainPrefix(const Byte* p, std::size_t n);
extern const Family kFamily;

}  // namespace marbrook::scan::avx2
