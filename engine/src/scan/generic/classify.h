#pragma once

// Classifiers written once for every kernel family, in terms of its vector
// (avx2/vector.h, portable/vector.h): each kernel's unit includes this with
// its own `Vector`, so everything here has internal linkage.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scan/generic/rules.h"
#include "scan/scan.h"

namespace marbrook::scan {
namespace {

// The vector's bytes, as a mask of its width.
template <class V>
constexpr std::uint64_t kWidthMask = V::kBytes >= 64 ? ~0ULL : (1ULL << V::kBytes) - 1;

// The URL characters among a vector's bytes: from "!" to "~", but not the
// double quote, "<" or ">".
template <class V>
inline V UrlBytes(V v) {
  static_assert(('<' | 2) == '>');
  return v.InRange('!', '~').Except((v == '"') | (v.With(2) == '>'));
}
constexpr bool UrlBytesAgree() {
  for (unsigned b = 0; b < 256; ++b) {
    const bool url = b >= '!' && b <= '~' && b != '"' && (b | 2) != '>';
    if (url != IsUrlByte(b)) return false;
  }
  return true;
}
static_assert(UrlBytesAgree());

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
    const std::uint64_t outside = ~std::uint64_t{UrlBytes(v).Bits()} & kWidthMask<V>;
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

// The stops that every encoding has among a vector's bytes ("<", ">", "&"
// and ":") but the line ends, which differ.
template <class V>
inline V Specials(V v) {
  return (v == '&') | (v == ':') | (v.With(2) == '>');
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
