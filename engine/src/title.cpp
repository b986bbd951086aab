#include "title.h"

#include <cstdint>

#include "platform.h"
#include "utf8.h"

namespace marbrook {

namespace {

// `append` writes a character in the encoding, or returns false where the
// encoding lacks it; `plain` goes before ASCII and references, for an
// encoding with a state.
template <class Append, class Plain>
std::string TitleWith(std::string_view utf8, Append append, Plain plain) {
  std::string out;
  while (!utf8.empty()) {
    const Utf8Sequence sequence = DecodeUtf8(utf8);
    if (sequence.length <= 1) {
      // ASCII, or a byte that begins no character: kept as it is.
      plain(out);
      out += utf8.front();
      utf8.remove_prefix(1);
      continue;
    }
    if (!append(sequence.code, out)) {
      plain(out);
      out += "&#" + std::to_string(static_cast<std::uint32_t>(sequence.code)) + ";";
    }
    utf8.remove_prefix(sequence.length);
  }
  plain(out);
  return out;
}

void Stateless(std::string&) {}

}  // namespace

std::string TitleToCp932(std::string_view utf8) { return TitleWith(utf8, platform::AppendCp932, Stateless); }

std::string TitleToEucJp(std::string_view utf8) { return TitleWith(utf8, platform::AppendEucJp, Stateless); }

std::string TitleToIso2022Jp(std::string_view utf8) {
  // From the EUC-JP form: a character of two bytes 0xA1-0xFE is one of
  // JIS X 0208, written without the high bits.
  bool in_jis = false;
  const auto append = [&in_jis](char32_t code, std::string& out) {
    std::string euc;
    if (!platform::AppendEucJp(code, euc) || euc.size() != 2 || static_cast<unsigned char>(euc[0]) < 0xA1) {
      return false;
    }
    if (!in_jis) out += "\x1B$B";
    in_jis = true;
    out += static_cast<char>(euc[0] & 0x7F);
    out += static_cast<char>(euc[1] & 0x7F);
    return true;
  };
  const auto plain = [&in_jis](std::string& out) {
    if (in_jis) out += "\x1B(B";
    in_jis = false;
  };
  return TitleWith(utf8, append, plain);
}

}  // namespace marbrook
