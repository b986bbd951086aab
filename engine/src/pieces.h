#pragma once

#include <cstddef>

#include "buffers.h"
#include "marbrook/engine.h"

namespace marbrook {

// Converts every line of `source` into `sink`, as ConvertBody does, but in
// pieces of about `piece` bytes that end at a line end (of `encoding`), on
// two threads: lines convert independently of one another. Either thread reads `source` and
// writes `sink`, one at a time and in order. From a line longer than a piece
// on, the rest is converted as one stream.
void ConvertBodyInPieces(ByteSource& source, ByteSink& sink, std::size_t piece, Encoding encoding);

}  // namespace marbrook
