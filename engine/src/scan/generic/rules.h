#pragma once

// The rules of the page that hold in any encoding of the text, all of them
// about ASCII bytes: which bytes an address may hold, the schemes that begin
// one, and the bytes replaced on the page. Each is written here once; the
// scan's tables and words are derived from them at compile time.

#include <array>
#include <cstddef>
#include <string_view>

namespace marbrook::scan {

// A URL character: from "!" to "~", but not the double quote, "<" or ">".
inline constexpr bool IsUrlByte(unsigned b) { return b > ' ' && b <= '~' && b != '"' && b != '<' && b != '>'; }

// The schemes that begin an address, in the order they are tried.
inline constexpr std::string_view kSchemes[] = {"http://", "ftp://", "file://", "news:", "mailto:"};
inline constexpr std::size_t kSchemeCount = std::size(kSchemes);

// A scheme is recognised at its ":", by the letters before it and then by
// what must follow it.
constexpr std::string_view SchemeLetters(std::string_view scheme) { return scheme.substr(0, scheme.find(':')); }
constexpr std::string_view SchemeAfterColon(std::string_view scheme) { return scheme.substr(scheme.find(':') + 1); }
constexpr bool IsSchemeLetter(unsigned b) { return b >= 'a' && b <= 'z'; }

constexpr std::size_t LongestSchemeLetters() {
  std::size_t n = 0;
  for (std::string_view s : kSchemes) n = SchemeLetters(s).size() > n ? SchemeLetters(s).size() : n;
  return n;
}
inline constexpr std::size_t kLongestSchemeLetters = LongestSchemeLetters();

constexpr std::size_t LongestScheme() {
  std::size_t n = 0;
  for (std::string_view s : kSchemes) n = s.size() > n ? s.size() : n;
  return n;
}
inline constexpr std::size_t kLongestScheme = LongestScheme();

// What the scan relies on: the letters are lower-case ASCII and at most 8,
// so that a scheme is found by the word of 8 bytes before a ":"; no
// scheme's letters end another's, so that at most one matches; every byte
// of a scheme is a URL character.
constexpr bool SchemesAreAsTheScanNeeds() {
  for (std::string_view s : kSchemes) {
    const std::string_view letters = SchemeLetters(s);
    if (letters.empty() || letters.size() > 8 || SchemeAfterColon(s).size() > 8) return false;
    for (char c : letters) {
      if (!IsSchemeLetter(static_cast<unsigned char>(c))) return false;
    }
    for (char c : s) {
      if (!IsUrlByte(static_cast<unsigned char>(c))) return false;
    }
    for (std::string_view t : kSchemes) {
      if (s != t && SchemeLetters(t).ends_with(letters)) return false;
    }
  }
  return true;
}
static_assert(SchemesAreAsTheScanNeeds());

// The bytes written in place of an HTML special character.
constexpr std::string_view Escaped(unsigned b) {
  return b == '<' ? "&lt;" : b == '>' ? "&gt;" : b == '&' ? "&amp;" : "";
}
inline constexpr std::string_view kLineBreak = "<br>\r\n";

// A link is these three around its address, twice: <a href="ADDRESS">ADDRESS</a>
inline constexpr std::string_view kAnchorOpen = "<a href=\"";
inline constexpr std::string_view kAnchorMiddle = "\">";
inline constexpr std::string_view kAnchorClose = "</a>";

// The bytes at which the scan must stop and decide, whatever the encoding:
// an HTML special, CR, and the ":" of a scheme.
inline constexpr bool IsStopByte(unsigned b) { return !Escaped(b).empty() || b == '\r' || b == ':'; }

// Letters written before a read are taken back by looking back over them
// alone: no stop byte is a scheme letter, and every scheme letter is a URL
// character, so the byte that ends an address is none.
constexpr bool NoStopOrAddressEndIsALetter() {
  for (unsigned b = 0; b < 256; ++b) {
    if (IsSchemeLetter(b) && (IsStopByte(b) || !IsUrlByte(b))) return false;
  }
  return true;
}
static_assert(NoStopOrAddressEndIsALetter());

}  // namespace marbrook::scan
