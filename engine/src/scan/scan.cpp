#include "scan.h"

#include "body_scan.h"

namespace marbrook::scan {

#if MARBROOK_HAVE_AVX2
void ConvertAvx2(OutputFile& out, InputFile& in, bool one_line);
void ConvertUtf8Avx2(OutputFile& out, InputFile& in, bool one_line);
#endif
void ConvertUtf8Portable(OutputFile& out, InputFile& in, bool one_line);

namespace {

void ConvertPortable(OutputFile& out, InputFile& in, bool one_line) {
  ConvertWith<Cp932Text<ClassifyPortable, UrlEndPortable>>(out, in, one_line);
}

// By encoding: CP932, UTF-8.
struct Converters {
  ConvertFn cp932, utf8;
};

Converters Fastest() {
#if MARBROOK_HAVE_AVX2
  if (__builtin_cpu_supports("avx2")) return {ConvertAvx2, ConvertUtf8Avx2};
#endif
  return {ConvertPortable, ConvertUtf8Portable};
}

Converters g_convert = Fastest();

}  // namespace

ConvertFn Converter(Encoding encoding) { return encoding == Encoding::kUtf8 ? g_convert.utf8 : g_convert.cp932; }

bool PathAvailable(Path path) {
  if (path == Path::kPortable) return true;
#if MARBROOK_HAVE_AVX2
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

bool UsePath(Path path) {
  if (!PathAvailable(path)) return false;
#if MARBROOK_HAVE_AVX2
  g_convert = path == Path::kAvx2 ? Converters{ConvertAvx2, ConvertUtf8Avx2}
                                  : Converters{ConvertPortable, ConvertUtf8Portable};
#else
  g_convert = {ConvertPortable, ConvertUtf8Portable};
#endif
  return true;
}

}  // namespace marbrook::scan
