// The portable UTF-8 kernel: eight bytes at a time in a word, the kana
// found by its three bytes.
#include "scan/generic/body_scan.h"
#include "scan/generic/swar.h"
#include "scan/kernels.h"
#include "scan/portable/url_end.h"
#include "scan/utf8/blocks.h"
#include "scan/utf8/text.h"

namespace marbrook::scan {
namespace {

inline std::uint64_t Utf8StopsPortable(const Byte* p) {
  using namespace swar;
  std::uint64_t stops = 0, cr = 0, lf = 0;
  for (unsigned i = 0; i < 64; i += 8) {
    std::uint64_t x, x1, x2;  // the bytes from p + i, and one and two further
    __builtin_memcpy(&x, p + i, 8);
    __builtin_memcpy(&x1, p + i + 1, 8);
    __builtin_memcpy(&x2, p + i + 2, 8);
    static_assert(('<' | 2) == '>');
    const std::uint64_t special = Equal(x, '&') | Equal(x, ':') | Equal(x | (2 * kOnes), '>');
    // EF BD A1-BF and EF BE 80-9F: the third byte's range by its low seven bits.
    const std::uint64_t y2 = x2 | kHigh;
    const std::uint64_t third_bd = x2 & kHigh & AtLeast(y2, 0x21) & ~AtLeast(y2, 0x40);
    const std::uint64_t third_be = x2 & kHigh & ~AtLeast(y2, 0x20);
    const std::uint64_t kana =
        Equal(x, utf8::kKanaFirst) & ((Equal(x1, 0xBD) & third_bd) | (Equal(x1, 0xBE) & third_be));
    stops |= Gather(special | kana) << i;
    cr |= Gather(Equal(x, '\r')) << i;
    lf |= Gather(Equal(x, '\n')) << i;
  }
  return Utf8BlockStops(stops, cr, lf);
}

}  // namespace

void ConvertUtf8Portable(OutputFile& out, InputFile& in) {
  ConvertWith<Utf8Text<Utf8StopsPortable, UrlEndPortable>>(out, in);
}

}  // namespace marbrook::scan
