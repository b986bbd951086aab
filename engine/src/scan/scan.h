#pragma once

// Finding the bytes where the conversion must decide something: "<", ">",
// "&", CR, ":" and a half-width kana character. Everything between two of
// them is copied in one go.
//
// A byte in the kana range 0xA1-0xDF may also be the second byte of a
// double-byte character. Every lead byte can itself be a second byte, and a
// byte that cannot be a lead always ends a character, so a byte is a second
// byte exactly when the run of lead bytes just before it is odd in length,
// as with runs of backslashes before a quote. The scan tracks that parity,
// for 64 bytes at a time with bit arithmetic.
//
// The rules themselves are in rules.h (those of any encoding) and cp932.h.
// UTF-8 text needs no parity (utf8.h, utf8_blocks.h): it stops at LF too,
// and at the first byte of a kana.

#include <cstdint>

#include "encoding.h"

namespace marbrook {
class InputFile;
class OutputFile;
}  // namespace marbrook

namespace marbrook::scan {

using Byte = unsigned char;

// Converts the lines of a body, or only the next one.
using ConvertFn = void (*)(OutputFile& out, InputFile& in, bool one_line);

enum class Path { kPortable, kAvx2 };

// The path in use for text in `encoding`: the fastest the processor has,
// unless one was chosen.
ConvertFn Converter(Encoding encoding = Encoding::kCp932);
// Chooses a path, for tests and benchmarks; false when it is not available.
bool UsePath(Path path);
bool PathAvailable(Path path);

}  // namespace marbrook::scan
