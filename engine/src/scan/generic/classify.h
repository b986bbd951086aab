#pragma once

// Classifiers written once for every kernel family, in terms of its vector
// (avx2/vector.h, portable/vector.h): each kernel's unit includes this with
// its own `Vector`, so everything here has internal linkage.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scan/generic/byte_set.h"
#include "scan/generic/rules.h"
#include "scan/scan.h"

namespace marbrook::scan {
namespace {

// The bytes that no address holds: below "!", above "~", and the double
// quote, "<" and ">" between them, which one shuffle tells.
inline constexpr ByteSet kInnerNonUrlBytes =
    ByteSet::Of([](unsigned b) { return b >= '!' && b <= 0x7F && !IsUrlByte(b); });
template <class V>
inline V NonUrlBytes(V v) {
  return v.BelowOrHigh('!') | v.template AnyOf<kInnerNonUrlBytes>();
}
constexpr bool NonUrlBytesAgree() {
  for (unsigned b = 0; b < 256; ++b) {
    if ((b < '!' || b >= 0x80 || kInnerNonUrlBytes.Has(b)) == IsUrlByte(b)) return false;
  }
  return true;
}
static_assert(NonUrlBytesAgree());

// The bytes of an address from p on: the first that no address holds, but
// at most `end` (the bytes past the data are zeros, which none holds), and
// the "&"s among them. Words of eight bytes would pay more to look for "&"
// than the C library's search, which has the machine's vectors.
template <class V>
[[gnu::always_inline]] inline UrlRun UrlRunFrom(const Byte* const p, const Byte* const end) {
  constexpr bool kAlongside = V::kBytes >= 32;
  std::uint64_t ampersands = 0;
  for (unsigned k = 0;; k += V::kBytes) {
    const V v = V::Load(p + k);
    const std::uint64_t outside = NonUrlBytes(v).Bits();
    if constexpr (kAlongside) {
      std::uint64_t here = (v == '&').Bits();
      if (outside != 0) here &= (outside & -outside) - 1;
      ampersands |= k < 64 ? here << k : std::uint64_t{here != 0} << 63;
    }
    if (outside == 0) continue;
    const Byte* const found = std::min(p + k + __builtin_ctzll(outside), end);
    if constexpr (!kAlongside) {
      for (const Byte* a = p;; ++a) {
        a = static_cast<const Byte*>(std::memchr(a, '&', static_cast<std::size_t>(found - a)));
        if (a == nullptr) break;
        ampersands |= std::uint64_t{1} << std::min<std::ptrdiff_t>(a - p, 63);
      }
    }
    return {found, ampersands};
  }
}

// The masks of a block of 64 bytes, a vector at a time: `test(p, v)` gives
// the tests for the vector at p, which `Add` folds in at bit offset k.
template <class V, class Masks, class Test>
inline Masks ForEachVector(const Byte* p, Test test) {
  Masks masks{};
  for (unsigned k = 0; k < 64; k += V::kBytes) masks.Add(test(p + k, V::Load(p + k)), k);
  return masks;
}

}  // namespace
}  // namespace marbrook::scan
