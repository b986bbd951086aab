#pragma once

// What the wasm_simd128 family builds: each text's kernels, a unit a text,
// and the searches for a file's first byte above 0x7F. Built with
// -msimd128: a WebAssembly engine without SIMD refuses the whole module, so
// the family is chosen when the module is built, not when it runs.

#include <cstddef>

#include "scan/family.h"

namespace marbrook::scan::wasm_simd128 {

extern const PageKernels kCp932, kUtf8, kEucJp, kIso2022Jp;
std::size_t AsciiPrefix(const Byte* p, std::size_t n);
std::size_t PlainPrefix(const Byte* p, std::size_t n);
extern const Family kFamily;

}  // namespace marbrook::scan::wasm_simd128
