#pragma once

// Finding the bytes where the conversion must decide something: "<", ">",
// "&", a line end, ":" and a half-width kana character. Everything between
// two of them is copied in one go.
//
// In CP932 a byte in the kana range 0xA1-0xDF may also be the second byte of
// a double-byte character. Every lead byte can itself be a second byte, and
// a byte that cannot be a lead always ends a character, so a byte is a
// second byte exactly when the run of lead bytes just before it is odd in
// length, as with runs of backslashes before a quote. The scan tracks that
// parity, for 64 bytes at a time with bit arithmetic (cp932/blocks.h).
// UTF-8 text needs no parity (utf8/blocks.h): it stops at LF too, and at the
// first byte of a kana; nor does EUC-JP, which resynchronises at every
// ASCII byte. ISO-2022-JP's bytes mean what the set in force makes them: it
// converts a run of one set at a time (iso2022jp/convert.h).
//
// The house: generic/ holds what every encoding and kernel shares (the page's
// rules, the action tables, scheme matching, the block loop); cp932/, utf8/
// and eucjp/ each encoding's rules, block scan and traits, iso2022jp/ its
// rules and its own conversion; portable/ and avx2/ the kernels, one file
// an encoding, all declared in kernels.h; this file's unit the dispatcher.

#include <cstddef>
#include <cstdint>

#include "marbrook/engine.h"

namespace marbrook {
class InputFile;
class OutputFile;
}  // namespace marbrook

namespace marbrook::scan {

using Byte = unsigned char;

// Converts every line of a body.
using ConvertFn = void (*)(OutputFile& out, InputFile& in);
// The first byte in [p, end) that no address holds, or end.
using UrlEndFn = const Byte* (*)(const Byte* p, const Byte* end);

// The kernel families, as indices.
enum class Path { kPortable, kAvx2 };
inline constexpr std::size_t kPathCount = 2;

// The kernel in use for text in `encoding`: the fastest the processor has,
// unless a path was chosen.
ConvertFn Converter(Encoding encoding);
// The offset of the first byte above 0x7F among the n at p, or n.
std::size_t AsciiPrefix(const Byte* p, std::size_t n);
// The offset of the first that is ESC or above 0x7F, or n.
std::size_t PlainPrefix(const Byte* p, std::size_t n);

// Chooses a path, for tests and benchmarks; false when it is not available.
bool UsePath(Path path);
bool PathAvailable(Path path);

}  // namespace marbrook::scan
