// The portable ISO-2022-JP kernel: its searches eight bytes at a time in a
// word.
#include "scan/generic/swar.h"
#include "scan/iso2022jp/convert.h"
#include "scan/kernels.h"
#include "scan/portable/url_end.h"

namespace marbrook::scan {
namespace {

// Bit 7 of each byte of a word: set where the byte is a stop. `Stops` has
// the words from p on; the first stop, or end.
template <std::uint64_t (*Stops)(std::uint64_t), bool (*IsStop)(unsigned)>
const Byte* FindStop(const Byte* p, const Byte* end) {
  for (; end - p >= 8; p += 8) {
    std::uint64_t x;
    __builtin_memcpy(&x, p, 8);
    if (Stops(x) != 0) break;
  }
  while (p < end && !IsStop(*p)) ++p;
  return p;
}

constexpr bool IsSingleByteStop(unsigned b) {
  return !Escaped(b).empty() || b == ':' || b == '\r' || b == '\n' || b == iso2022jp::kEsc ||
         b == iso2022jp::kShiftOut || b == iso2022jp::kShiftIn || b > 0x7F;
}
inline std::uint64_t SingleByteStops(std::uint64_t x) {
  using namespace swar;
  static_assert(('<' | 2) == '>' && (iso2022jp::kShiftOut | 1) == iso2022jp::kShiftIn);
  return (x & kHigh) | Equal(x, '&') | Equal(x, ':') | Equal(x | (2 * kOnes), '>') | Equal(x, '\r') |
         Equal(x, '\n') | Equal(x, iso2022jp::kEsc) | Equal(x | kOnes, iso2022jp::kShiftIn);
}

constexpr bool IsPairStop(unsigned b) { return !iso2022jp::IsPairByte(b); }
inline std::uint64_t PairStops(std::uint64_t x) {
  using namespace swar;
  // Below 0x21 or from 0x7F on, by the low seven bits, and every high byte.
  const std::uint64_t y = x | kHigh;
  return (x & kHigh) | (~AtLeast(y, 0x21) & kHigh) | AtLeast(y, 0x7F);
}

struct FindPortable {
  // Words cost too much to classify 64 bytes ahead for both kinds of set:
  // a run is searched only as far as it goes.
  static constexpr bool kClassifies = false;
  static const Byte* SingleByteStop(const Byte* p, const Byte* end) {
    return FindStop<SingleByteStops, IsSingleByteStop>(p, end);
  }
  static const Byte* PairStop(const Byte* p, const Byte* end) { return FindStop<PairStops, IsPairStop>(p, end); }
  static const Byte* UrlEnd(const Byte* p, const Byte* end) { return UrlEndPortable(p, end); }
};

}  // namespace

void ConvertIso2022JpPortable(OutputFile& out, InputFile& in) { ConvertIso2022JpWith<FindPortable>(out, in); }

}  // namespace marbrook::scan
