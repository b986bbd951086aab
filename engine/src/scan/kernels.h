#pragma once

// Every kernel that the dispatcher may pick, by family. A family's kernels
// are built with its instruction set, one unit an encoding, and called only
// where the processor has it.

#include <cstddef>

#include "scan/scan.h"

namespace marbrook::scan {

// portable/: no vector instructions.
void ConvertCp932Portable(OutputFile& out, InputFile& in);
void ConvertUtf8Portable(OutputFile& out, InputFile& in);
void ConvertEucJpPortable(OutputFile& out, InputFile& in);
void ConvertIso2022JpPortable(OutputFile& out, InputFile& in);
std::size_t AsciiPrefixPortable(const Byte* p, std::size_t n);
std::size_t PlainPrefixPortable(const Byte* p, std::size_t n);

#if MARBROOK_HAVE_AVX2
// avx2/
void ConvertCp932Avx2(OutputFile& out, InputFile& in);
void ConvertUtf8Avx2(OutputFile& out, InputFile& in);
void ConvertEucJpAvx2(OutputFile& out, InputFile& in);
void ConvertIso2022JpAvx2(OutputFile& out, InputFile& in);
std::size_t AsciiPrefixAvx2(const Byte* p, std::size_t n);
std::size_t PlainPrefixAvx2(const Byte* p, std::size_t n);
#endif

}  // namespace marbrook::scan
