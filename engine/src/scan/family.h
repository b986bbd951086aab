#pragma once

// What a family of instructions gives the dispatcher (scan.cpp): a kernel
// for each text onto each page, and the search for a file's first byte
// above 0x7F. Each family builds them in units of its own, compiled with
// its instruction set and called only where the processor has it; its
// kernels.h declares them.

#include <array>
#include <cstddef>

#include "scan/scan.h"

namespace marbrook::scan {

// A text's kernels, by page.
using PageKernels = std::array<ConvertFn, kPageCount>;

struct Family {
  const PageKernels* kernels[kTextCount];  // by text
  std::size_t (*ascii_prefix)(const Byte* p, std::size_t n);
  std::size_t (*plain_prefix)(const Byte* p, std::size_t n);
};

}  // namespace marbrook::scan
