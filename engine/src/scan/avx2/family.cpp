// The AVX2 family: its searches for a file's first byte above 0x7F (or
// ESC), 256 bytes at a time, and what it gives the dispatcher. Built with
// AVX2 enabled; called only where the processor has it.
#include <immintrin.h>

#include "scan/avx2/kernels.h"

namespace marbrook::scan::avx2 {

std::size_t AsciiPrefix(const Byte* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 256 <= n; i += 256) {
    __m256i any = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    for (std::size_t k = 32; k < 256; k += 32) {
      any = _mm256_or_si256(any, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + k)));
    }
    if (_mm256_movemask_epi8(any) != 0) break;
  }
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

std::size_t PlainPrefix(const Byte* p, std::size_t n) {
  const __m256i escape = _mm256_set1_epi8(0x1B);
  std::size_t i = 0;
  for (; i + 256 <= n; i += 256) {
    __m256i any = _mm256_setzero_si256();
    for (std::size_t k = 0; k < 256; k += 32) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + k));
      any = _mm256_or_si256(any, _mm256_or_si256(v, _mm256_cmpeq_epi8(v, escape)));
    }
    if (_mm256_movemask_epi8(any) != 0) break;
  }
  while (i < n && p[i] < 0x80 && p[i] != 0x1B) ++i;
  return i;
}

const Family kFamily = {{&kCp932, &kUtf8, &kEucJp, &kIso2022Jp}, AsciiPrefix, PlainPrefix};

}  // namespace marbrook::scan::avx2
