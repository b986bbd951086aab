#include "sjis_text.h"

#include <iconv.h>

#include <stdexcept>

namespace marbrook::support {

std::string Sjis(std::string_view utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  std::string in(utf8);
  std::string out(in.size() * 2 + 1, '\0');
  char* ip = in.data();
  char* op = out.data();
  std::size_t il = in.size(), ol = out.size();
  const std::size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1)) throw std::runtime_error("no CP932 form: " + in);
  out.resize(out.size() - ol);
  return out;
}

}  // namespace marbrook::support
