#pragma once

// The classifier of the portable CP932 kernels, eight bytes at a time in a
// word.

#include "scan/readers/cp932_parity.h"
#include "scan/generic/swar.h"
#include "scan/portable/vector.h"

namespace marbrook::scan {
namespace {

// Bit 7 of each byte whose low seven bits `y` (with bit 7 set) put it in
// `r`, a range of high bytes; bit 7 of the byte itself must be tested too.
constexpr std::uint64_t InHighRange(std::uint64_t y, cp932::ByteRange r) {
  return swar::AtLeast(y, swar::Low7(r.first)) & ~swar::AtLeast(y, swar::Low7(r.last + 1));
}
static_assert(cp932::kLeadRanges[0].first >= 0x80 && cp932::kLeadRanges[1].last + 1 <= 0xFF &&
              cp932::kKanaRange.first >= 0x80 && cp932::kKanaRange.last + 1 <= 0xFF);

inline Block ClassifyPortable(const Byte* p) {
  using namespace swar;
  Block b{0, 0, 0};
  // Bit 7 of byte 0 where a CR comes just before the word.
  std::uint64_t cr_before = p[-1] == '\r' ? 0x80 : 0;
  for (unsigned i = 0; i < 64; i += 8) {
    std::uint64_t x;
    __builtin_memcpy(&x, p + i, 8);
    const std::uint64_t high = x & kHigh;
    const std::uint64_t y = x | kHigh;  // the low seven bits, above any borrow
    const std::uint64_t lead =
        high & (InHighRange(y, cp932::kLeadRanges[0]) | InHighRange(y, cp932::kLeadRanges[1]));
    const std::uint64_t kana = high & InHighRange(y, cp932::kKanaRange);
    // A LF is a stop where no CR comes before it, whose line end takes it
    // along.
    const std::uint64_t cr = Equal(x, '\r');
    const std::uint64_t lf_alone = Equal(x, '\n') & ~(cr << 8 | cr_before);
    cr_before = cr >> 56;
    // "<" and ">" differ in one bit only.
    static_assert(('<' | 2) == '>');
    const std::uint64_t special =
        ~high & (Equal(x, ':') | cr | lf_alone | Equal(x, '&') | Equal(x | (2 * kOnes), '>'));
    b.lead |= Gather(lead) << i;
    b.candidates |= Gather(kana | special) << i;
    b.high |= Gather(high) << i;
  }
  return b;
}

}  // namespace
}  // namespace marbrook::scan
