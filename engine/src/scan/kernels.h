#pragma once

// Every kernel that the dispatcher may pick, by family. A family's kernels
// are built with its instruction set, one unit an encoding, and called only
// where the processor has it.

#include <cstddef>
#include <cstdint>

#include "scan/scan.h"

namespace marbrook::scan {

// portable/: no vector instructions.
std::uint64_t ConvertCp932Portable(OutputFile& out, InputFile& in);
std::uint64_t ConvertUtf8Portable(OutputFile& out, InputFile& in);
std::uint64_t ConvertEucJpPortable(OutputFile& out, InputFile& in);
std::uint64_t ConvertIso2022JpPortable(OutputFile& out, InputFile& in);
std::uint64_t ConvertCp932ToUtf8Portable(OutputFile& out, InputFile& in);
std::uint64_t ConvertEucJpToUtf8Portable(OutputFile& out, InputFile& in);
std::uint64_t ConvertIso2022JpToUtf8Portable(OutputFile& out, InputFile& in);
std::uint64_t ConvertUtf8ToUtf8Portable(OutputFile& out, InputFile& in);
std::size_t AsciiPrefixPortable(const Byte* p, std::size_t n);
std::size_t PlainPrefixPortable(const Byte* p, std::size_t n);

#if MARBROOK_HAVE_AVX2
// avx2/
std::uint64_t ConvertCp932Avx2(OutputFile& out, InputFile& in);
std::uint64_t ConvertUtf8Avx2(OutputFile& out, InputFile& in);
std::uint64_t ConvertEucJpAvx2(OutputFile& out, InputFile& in);
std::uint64_t ConvertIso2022JpAvx2(OutputFile& out, InputFile& in);
std::uint64_t ConvertCp932ToUtf8Avx2(OutputFile& out, InputFile& in);
std::uint64_t ConvertEucJpToUtf8Avx2(OutputFile& out, InputFile& in);
std::uint64_t ConvertIso2022JpToUtf8Avx2(OutputFile& out, InputFile& in);
std::uint64_t ConvertUtf8ToUtf8Avx2(OutputFile& out, InputFile& in);
std::size_t AsciiPrefixAvx2(const Byte* p, std::size_t n);
std::size_t PlainPrefixAvx2(const Byte* p, std::size_t n);
#endif

}  // namespace marbrook::scan
