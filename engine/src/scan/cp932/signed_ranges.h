#pragma once

// CP932's kana and lead bytes as one signed compare each, for the vector
// families that compare bytes as signed (avx2/, wasm_simd128/).

#include <cstdint>

#include "scan/cp932/rules.h"

namespace marbrook::scan {
namespace {

// A range of bytes as one signed compare: byte + bias lies from -128 up to
// below `bound`.
struct SignedRange {
  std::int8_t bias, bound;
};
constexpr SignedRange MakeSignedRange(unsigned first, unsigned last) {
  return {static_cast<std::int8_t>(static_cast<std::uint8_t>(0x80 - first)),
          static_cast<std::int8_t>(static_cast<int>(last - first) - 127)};
}
constexpr bool InSignedRange(unsigned b, SignedRange r) {
  return static_cast<std::int8_t>(static_cast<std::uint8_t>(b + static_cast<std::uint8_t>(r.bias))) < r.bound;
}
constexpr SignedRange kKanaBytes = MakeSignedRange(cp932::kKanaRange.first, cp932::kKanaRange.last);
// The two ranges of lead bytes are one where bit 5 is flipped: 0x81-0x9F
// become 0xA1-0xBF, and 0xE0-0xFC 0xC0-0xDC.
constexpr unsigned kLeadFlip = 0x20;
constexpr SignedRange kFlippedLeads =
    MakeSignedRange(cp932::kLeadRanges[0].first ^ kLeadFlip, cp932::kLeadRanges[1].last ^ kLeadFlip);
constexpr bool RangesAgree() {
  for (unsigned b = 0; b < 256; ++b) {
    if (InSignedRange(b, kKanaBytes) != cp932::IsKanaByte(b)) return false;
    if (InSignedRange(b ^ kLeadFlip, kFlippedLeads) != cp932::IsLeadByte(b)) return false;
  }
  return true;
}
static_assert(RangesAgree());

}  // namespace
}  // namespace marbrook::scan
