#pragma once

#include <cstddef>
#include <cstdint>

#include "buffers.h"
#include "document.h"

namespace marbrook {

// Converts every line of `source`, the text `plan` reads, into `sink`, as
// its kernel does, but in pieces of about `piece` bytes that end at one of
// the text's line ends, on a thread a processor, two to four: lines convert
// independently of one another. Any of them reads `source` and writes
// `sink`, one at a time and in order. From a line longer than a piece on,
// the rest is converted as one stream. Returns how often a byte or more did
// not decode and became U+FFFD. `workers` other than 0 sets how many
// threads there are.
std::uint64_t ConvertBodyInPieces(ByteSource& source, ByteSink& sink, std::size_t piece, const PagePlan& plan,
                                  std::size_t workers = 0);

}  // namespace marbrook
