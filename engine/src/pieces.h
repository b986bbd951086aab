#pragma once

#include <cstddef>
#include <cstdint>

#include "buffers.h"
#include "marbrook/engine.h"

namespace marbrook {

// Converts every line of `source` into `sink`, as ConvertBody does, but in
// pieces of about `piece` bytes that end at a line end (of `encoding`), on
// a thread a processor, two to four: lines convert independently of one
// another. Any of them reads `source` and writes `sink`, one at a time and
// in order. From a line longer than a piece
// on, the rest is converted as one stream.
// Returns how often a byte or more did not decode and became U+FFFD, on a
// UTF-8 page (`utf8_page`) of text in another encoding. `workers` other
// than 0 sets how many threads there are.
std::uint64_t ConvertBodyInPieces(ByteSource& source, ByteSink& sink, std::size_t piece, Encoding encoding,
                                  bool utf8_page = false, std::size_t workers = 0);

}  // namespace marbrook
