// The portable search for a file's first byte above 0x7F (or ESC).
#include <cstdint>
#include <cstring>

#include "scan/kernels.h"

namespace marbrook::scan {

std::size_t AsciiPrefixPortable(const Byte* p, std::size_t n) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  std::size_t i = 0;
  // 256 bytes at a time, their words or-ed together, which compilers turn
  // into vector code: a large file that is all ASCII is looked at for well
  // under an instruction a byte.
  for (; i + 256 <= n; i += 256) {
    std::uint64_t words[32];
    std::memcpy(words, p + i, 256);
    std::uint64_t any = 0;
    for (std::uint64_t w : words) any |= w;
    if ((any & kHigh) != 0) break;
  }
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    if ((word & kHigh) != 0) break;
  }
  while (i < n && p[i] <= 0x7F) ++i;
  return i;
}

std::size_t PlainPrefixPortable(const Byte* p, std::size_t n) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  std::size_t i = 0;
  for (; i + 256 <= n; i += 256) {
    std::uint64_t words[32];
    std::memcpy(words, p + i, 256);
    std::uint64_t any = 0;
    for (std::uint64_t w : words) {
      // Bit 7 of a byte set where it is above 0x7F or, exactly, ESC.
      const std::uint64_t t = w ^ (0x1B * kOnes);
      any |= w | ~(((t & ~kHigh) + ~kHigh) | t);
    }
    if ((any & kHigh) != 0) break;
  }
  while (i < n && p[i] <= 0x7F && p[i] != 0x1B) ++i;
  return i;
}

}  // namespace marbrook::scan
