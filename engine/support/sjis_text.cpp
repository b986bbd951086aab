/*
 * Turns UTF-8 into CP932 bytes in one pass, through UTF-16 with the Windows API or directly with
 * iconv elsewhere; a failed conversion throws with the input in its message.
 */
#include "sjis_text.h"

#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace marbrook::support {

#ifdef _WIN32

std::string Sjis(std::string_view utf8) {
  const std::string in(utf8);
  // MultiByteToWideChar fails on a length of zero, so an empty text would throw below.
  if (in.empty()) return {};
  const int size = static_cast<int>(in.size());
  // No UTF-8 sequence gives more UTF-16 units than it has bytes.
  std::wstring wide(in.size(), L'\0');
  const int wn = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, in.data(), size, wide.data(), size);
  if (wn <= 0) throw std::runtime_error("not UTF-8: " + in);
  std::string out(in.size() * 2 + 1, '\0');
  BOOL lost = FALSE;
  // No best fit: a character that CP932 lacks must fail, not become a look-alike.
  const int n = ::WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), wn, out.data(),
                                      static_cast<int>(out.size()), nullptr, &lost);
  if (n <= 0 || lost) throw std::runtime_error("no CP932 form: " + in);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

#else

std::string Sjis(std::string_view utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  std::string in(utf8);
  std::string out(in.size() * 2 + 1, '\0');
  char* ip = in.data();
  char* op = out.data();
  std::size_t il = in.size(), ol = out.size();
  const std::size_t r = iconv(cd, &ip, &il, &op, &ol);
  // Closed before the check, so the throw leaks no descriptor.
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1)) throw std::runtime_error("no CP932 form: " + in);
  // ol is now the room left: for "あ", 3 bytes in, 7 - 5 = 2 stay.
  out.resize(out.size() - ol);
  return out;
}

#endif

}  // namespace marbrook::support
