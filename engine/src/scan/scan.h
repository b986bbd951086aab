#pragma once

// The scan of a body: it finds the bytes where the conversion must decide
// something ("<", ">", "&", a line end, ":", a half-width kana character
// and, in a text with sets, its escape sequences and shifts), and writes
// everything between two of them in one go.
//
// A kernel is a reader of the text's encoding (readers/: its
// classification, stops, state and decoding) paired with a writer of the
// page (writers/: the text's own bytes, or UTF-8), built for one family of
// instructions (avx2/, wasm_simd128/, portable/), in the manner of simdutf
// and simdjson:
// generic/ holds what they all share, the one block loop among it
// (body_scan.h), and generic/kernels.h pairs the readers with the writers
// once for every family. This file's unit picks the family at run time.

#include <cstddef>
#include <cstdint>

namespace marbrook {
class InputFile;
class OutputFile;
}  // namespace marbrook

namespace marbrook::scan {

using Byte = unsigned char;

// Converts every line of a body; returns how often a byte or more did not
// decode and was written as U+FFFD (on a UTF-8 page of other text).
using ConvertFn = std::uint64_t (*)(OutputFile& out, InputFile& in);

// The texts the scan reads, a reader each.
enum class Text : std::uint8_t { kCp932, kUtf8, kEucJp, kIso2022Jp };
inline constexpr std::size_t kTextCount = 4;
// The pages it writes, a writer each: the text's own bytes (with its own
// designations, for a text with sets), or UTF-8, each character as the
// WHATWG Encoding Standard decodes it. A UTF-8 text's own page is UTF-8.
enum class Page : std::uint8_t { kOwn, kUtf8 };
inline constexpr std::size_t kPageCount = 2;

// The kernel in use for `text` onto `page`: the fastest family the
// processor has, unless one was chosen.
ConvertFn Kernel(Text text, Page page);

// An address's bytes after its scheme: where they end, and the "&"s among
// the first 64 of them, a bit each, which a link may have to write apart
// (any further one sets the top bit).
struct UrlRun {
  const Byte* end;
  std::uint64_t ampersands;
};

// The offset of the first byte above 0x7F among the n at p, or n.
std::size_t AsciiPrefix(const Byte* p, std::size_t n);
// The offset of the first that is ESC or above 0x7F, or n.
std::size_t PlainPrefix(const Byte* p, std::size_t n);

// The kernel families, as indices. A native build has the portable one and
// on x86-64 AVX2's, chosen when the program runs; a WebAssembly build has
// one, wasm_simd128 or the portable one, chosen when it is built.
enum class Path { kPortable, kAvx2, kWasmSimd128 };
inline constexpr std::size_t kPathCount = 3;
// Chooses a family, for tests and benchmarks; false when it is not
// available.
bool UsePath(Path path);
bool PathAvailable(Path path);

}  // namespace marbrook::scan
