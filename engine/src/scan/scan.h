#pragma once

// Finding the bytes where the conversion must decide something: "<", ">",
// "&", a line end, ":", a half-width kana character and, in an encoding with
// a state, its escape sequences and shifts. Everything between two of them
// is copied in one go.
//
// In CP932 a byte in the kana range 0xA1-0xDF may also be the second byte of
// a double-byte character. Every lead byte can itself be a second byte, and
// a byte that cannot be a lead always ends a character, so a byte is a
// second byte exactly when the run of lead bytes just before it is odd in
// length, as with runs of backslashes before a quote. The scan tracks that
// parity, for 64 bytes at a time with bit arithmetic (cp932/blocks.h).
// UTF-8 and EUC-JP need no parity: an ASCII byte is always a character of
// its own, and a kana is found by all its bytes. In ISO-2022-JP a byte means
// what the set in force makes it, and the stops are chosen by that set.
//
// The house, in the manner of simdjson and simdutf: generic/ holds what
// every encoding and kernel shares (the page's rules, the action tables,
// scheme matching, the classifiers written once over a vector, and the one
// block loop, the state machine, in body_scan.h); cp932/, utf8/, eucjp/ and
// iso2022jp/ each encoding's rules and traits; avx2/, wasm_simd128/ and
// portable/ each family's vector and kernels, one file an encoding, all
// declared in kernels.h; this file's unit the dispatcher.

#include <cstddef>
#include <cstdint>

#include "marbrook/engine.h"

namespace marbrook {
class InputFile;
class OutputFile;
}  // namespace marbrook

namespace marbrook::scan {

using Byte = unsigned char;

// Converts every line of a body; returns how often a byte or more did not
// decode and was written as U+FFFD (on a page in another encoding).
using ConvertFn = std::uint64_t (*)(OutputFile& out, InputFile& in);

// An address's bytes after its scheme: where they end, and the "&"s among
// the first 64 of them, a bit each, which a link may have to write apart
// (any further one sets the top bit).
struct UrlRun {
  const Byte* end;
  std::uint64_t ampersands;
};

// The kernel families, as indices. A build has the portable one and at most
// one other: AVX2 on x86-64, chosen when the program runs; wasm_simd128 in
// WebAssembly, chosen when it is built.
enum class Path { kPortable, kAvx2, kWasmSimd128 };
inline constexpr std::size_t kPathCount = 3;

// The kernel in use for text in `encoding`, onto a page in the same one or,
// `utf8_page`, in UTF-8: the fastest the processor has, unless a path was
// chosen.
ConvertFn Converter(Encoding encoding, bool utf8_page = false);
// The offset of the first byte above 0x7F among the n at p, or n.
std::size_t AsciiPrefix(const Byte* p, std::size_t n);
// The offset of the first that is ESC or above 0x7F, or n.
std::size_t PlainPrefix(const Byte* p, std::size_t n);

// Chooses a path, for tests and benchmarks; false when it is not available.
bool UsePath(Path path);
bool PathAvailable(Path path);

}  // namespace marbrook::scan
