// The system's texts on POSIX systems: its reasons, and code pages 932
// and EUC-JP through iconv.
#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "platform.h"

namespace marbrook::platform {

std::string Reason(Error error) { return std::strerror(static_cast<int>(error)); }

Error OutOfMemory() { return ENOMEM; }

namespace {

// Converts one code point through a descriptor opened for this call alone; `out` grows only on
// success, so a failed conversion leaves it as it was.
bool AppendIn(const char* charset, char32_t code, std::string& out) {
  const iconv_t cd = ::iconv_open(charset, "UTF-32LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char in_buf[4];
  // Lowest byte first whatever the machine's own order, to match "UTF-32LE": 0x3042 is laid out as
  // 42 30 00 00.
  for (int i = 0; i < 4; ++i) in_buf[i] = static_cast<char>((code >> (8 * i)) & 0xFF);
  char out_buf[8];
  char* in = in_buf;
  char* o = out_buf;
  std::size_t in_left = sizeof in_buf;
  std::size_t out_left = sizeof out_buf;
  // Success also needs all four input bytes consumed, not just a return other than -1.
  const bool ok = ::iconv(cd, &in, &in_left, &o, &out_left) != static_cast<std::size_t>(-1) && in_left == 0;
  ::iconv_close(cd);
  if (ok) out.append(out_buf, static_cast<std::size_t>(o - out_buf));
  return ok;
}

}  // namespace

bool AppendCp932(char32_t code, std::string& out) { return AppendIn("CP932", code, out); }

bool AppendEucJp(char32_t code, std::string& out) { return AppendIn("EUC-JP", code, out); }

}  // namespace marbrook::platform
