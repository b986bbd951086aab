// The portable family: its searches for a file's first byte above 0x7F (or
// ESC), and what it gives the dispatcher.
#include <cstdint>
#include <cstring>

#include "scan/portable/kernels.h"

namespace marbrook::scan {
namespace {

constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;

// The first byte that `found` takes. `marks` sets bit 7 of each byte of a
// word that may be one, and nothing else where none is: 256 bytes at a time,
// their marks or-ed together, which compilers turn into vector code, so that
// a large file that is all ASCII is looked at for well under an instruction
// a byte.
template <std::uint64_t (*marks)(std::uint64_t), bool (*found)(Byte)>
std::size_t Prefix(const Byte* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 256 <= n; i += 256) {
    std::uint64_t words[32];
    std::memcpy(words, p + i, 256);
    std::uint64_t any = 0;
    for (std::uint64_t w : words) any |= marks(w);
    if ((any & kHigh) != 0) break;
  }
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    if ((marks(word) & kHigh) != 0) break;
  }
  while (i < n && !found(p[i])) ++i;
  return i;
}

constexpr std::uint64_t HighBytes(std::uint64_t w) { return w; }
constexpr bool IsHigh(Byte b) { return b > 0x7F; }

// ESC exactly, by the zero byte of w ^ ESC.
constexpr std::uint64_t HighOrEscapeBytes(std::uint64_t w) {
  const std::uint64_t t = w ^ (0x1B * kOnes);
  return w | ~(((t & ~kHigh) + ~kHigh) | t);
}
constexpr bool IsHighOrEscape(Byte b) { return b > 0x7F || b == 0x1B; }

}  // namespace

}  // namespace marbrook::scan

namespace marbrook::scan::portable {

std::size_t AsciiPrefix(const Byte* p, std::size_t n) { return Prefix<HighBytes, IsHigh>(p, n); }

std::size_t PlainPrefix(const Byte* p, std::size_t n) {
  return Prefix<HighOrEscapeBytes, IsHighOrEscape>(p, n);
}

const Family kFamily = {{&kCp932, &kUtf8, &kEucJp, &kIso2022Jp}, AsciiPrefix, PlainPrefix};

}  // namespace marbrook::scan::portable
