#include "scan.h"

#include "body_scan.h"

namespace marbrook::scan {

#if MARBROOK_HAVE_AVX2
void ConvertAvx2(OutputFile& out, InputFile& in, bool one_line);
#endif

namespace {

void ConvertPortable(OutputFile& out, InputFile& in, bool one_line) {
  ConvertWith<ClassifyPortable, UrlEndPortable>(out, in, one_line);
}

ConvertFn Fastest() {
#if MARBROOK_HAVE_AVX2
  if (__builtin_cpu_supports("avx2")) return ConvertAvx2;
#endif
  return ConvertPortable;
}

ConvertFn g_convert = Fastest();

}  // namespace

ConvertFn Converter() { return g_convert; }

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
  g_convert = path == Path::kAvx2 ? ConvertAvx2 : ConvertPortable;
#else
  g_convert = ConvertPortable;
#endif
  return true;
}

}  // namespace marbrook::scan
