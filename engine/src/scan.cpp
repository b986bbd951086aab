/*
 * Picks the block classifier and the URL-end search as a pair, by processor support at start-up or
 * later through UsePath, and finishes stretches byte by byte with the same carried `odd` state.
 */
#include "scan.h"

#include "scan_blocks.h"

namespace marbrook::scan {

#if MARBROOK_HAVE_AVX2
std::uint64_t BlockStopsAvx2(const Byte* p, bool& odd);
const Byte* UrlEndAvx2(const Byte* p, const Byte* end);
#endif

namespace {

std::uint64_t BlockStopsPortable(const Byte* p, bool& odd) { return BlockStopsWith<ClassifyPortable>(p, odd); }

const Byte* UrlEndPortable(const Byte* p, const Byte* end) {
  while (p < end && IsUrlByte(*p)) ++p;
  return p;
}

UrlEndFn g_url_end = UrlEndPortable;

BlockStopsFn Fastest() {
#if MARBROOK_HAVE_AVX2
  if (__builtin_cpu_supports("avx2")) {
    g_url_end = UrlEndAvx2;
    return BlockStopsAvx2;
  }
#endif
  return BlockStopsPortable;
}

BlockStopsFn g_block_stops = Fastest();

}  // namespace

BlockStopsFn BlockStops() { return g_block_stops; }
UrlEndFn UrlEnd() { return g_url_end; }

// Bit 1 flips `odd`; bit 2 stops, unless bit 4 is set too and `odd` holds. From `odd` false,
// classes 1, 6 pass over the 6, while 1, 1, 6 stop at it.
const Byte* FindStopTail(const Byte* p, const Byte* end, bool odd) {
  for (; p < end; ++p) {
    const unsigned c = kClass[*p];
    if (c & 1) {
      odd = !odd;
      continue;
    }
    if ((c & 2) && !(odd && (c & 4))) return p;
    odd = false;
  }
  return end;
}

bool PathAvailable(Path path) {
  if (path == Path::kPortable) return true;
#if MARBROOK_HAVE_AVX2
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

bool UsePath(Path path) {
  if (!PathAvailable(path)) return false;
#if MARBROOK_HAVE_AVX2
  g_block_stops = path == Path::kAvx2 ? BlockStopsAvx2 : BlockStopsPortable;
  g_url_end = path == Path::kAvx2 ? UrlEndAvx2 : UrlEndPortable;
#else
  // g_url_end needs no reset here: without AVX2 it keeps its initial value.
  g_block_stops = BlockStopsPortable;
#endif
  return true;
}

}  // namespace marbrook::scan
