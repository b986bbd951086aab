// The portable EUC-JP kernel: eight bytes at a time in a word, the kana
// found by its two bytes.
#include "scan/eucjp/text.h"
#include "scan/generic/body_scan.h"
#include "scan/generic/swar.h"
#include "scan/kernels.h"
#include "scan/portable/url_end.h"

namespace marbrook::scan {
namespace {

inline std::uint64_t EucJpStopsPortable(const Byte* p) {
  using namespace swar;
  std::uint64_t stops = 0, cr = 0, lf = 0;
  for (unsigned i = 0; i < 64; i += 8) {
    std::uint64_t x, x1;  // the bytes from p + i, and one further
    __builtin_memcpy(&x, p + i, 8);
    __builtin_memcpy(&x1, p + i + 1, 8);
    static_assert(('<' | 2) == '>');
    const std::uint64_t special = Equal(x, '&') | Equal(x, ':') | Equal(x | (2 * kOnes), '>');
    // 8E A1-DF: the code's range by its low seven bits.
    const std::uint64_t y1 = x1 | kHigh;
    const std::uint64_t code = x1 & kHigh & AtLeast(y1, Low7(0xA1)) & ~AtLeast(y1, Low7(0xE0));
    const std::uint64_t kana = Equal(x, eucjp::kKanaFirst) & code;
    stops |= Gather(special | kana) << i;
    cr |= Gather(Equal(x, '\r')) << i;
    lf |= Gather(Equal(x, '\n')) << i;
  }
  return EucJpBlockStops(stops, cr, lf);
}

}  // namespace

void ConvertEucJpPortable(OutputFile& out, InputFile& in) {
  ConvertWith<EucJpText<EucJpStopsPortable, UrlEndPortable>>(out, in);
}

}  // namespace marbrook::scan
