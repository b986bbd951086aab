#pragma once

// What a browser reads as a character reference after an "&" (the HTML
// Standard's tokenizer): "#" and a digit, or "x" and a hex digit; a name of
// its table and the ";" it takes; or one of the older names that it reads
// without the ";": in an element's text even before more letters, so that
// "&copy=1" shows "©=1", in an attribute's value only where neither a
// letter, a digit nor "=" follows. A link writes such an "&" as "&amp;", in
// its href and in its text, and so leads to and shows its address.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "tables/html_references.h"

namespace marbrook::scan {

inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsAsciiAlphanumeric(char c) {
  return IsAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether what comes `after` an "&", up to the text's or the value's end,
// begins a reference there.
inline bool BeginsReference(std::string_view after, bool in_attribute = false) {
  if (after.empty()) return false;
  if (after[0] == '#') {
    if (after.size() > 1 && IsAsciiDigit(after[1])) return true;
    return after.size() > 2 && (after[1] == 'x' || after[1] == 'X') &&
           std::isxdigit(static_cast<unsigned char>(after[2])) != 0;
  }
  std::size_t run = 0;
  while (run < after.size() && IsAsciiAlphanumeric(after[run])) ++run;
  if (run == 0) return false;
  const auto known = [](const auto& names, std::string_view name) {
    return std::binary_search(std::begin(names), std::end(names), name);
  };
  if (run < after.size() && after[run] == ';' && known(tables::kReferenceNames, after.substr(0, run))) return true;
  // The longest older name is six letters; a value takes the longest.
  for (std::size_t n = std::min<std::size_t>(run, 6); n >= 2; --n) {
    if (!known(tables::kLegacyReferenceNames, after.substr(0, n))) continue;
    return !in_attribute || n == after.size() || (!IsAsciiAlphanumeric(after[n]) && after[n] != '=');
  }
  return false;
}

// Whether the address needs more than itself in a link: an attribute's
// value reads a reference only where a text would.
inline bool HasReference(std::string_view address) {
  for (std::size_t at = address.find('&'); at != std::string_view::npos; at = address.find('&', at + 1)) {
    if (BeginsReference(address.substr(at + 1))) return true;
  }
  return false;
}

// Appends the address as a link's text, or as its href's value, through
// `append(std::string_view)`.
template <class Append>
void AppendLinkText(std::string_view address, bool in_attribute, Append&& append) {
  std::size_t from = 0;
  for (std::size_t at = address.find('&'); at != std::string_view::npos; at = address.find('&', at + 1)) {
    if (!BeginsReference(address.substr(at + 1), in_attribute)) continue;
    append(address.substr(from, at - from));
    append(std::string_view("&amp;"));
    from = at + 1;
  }
  append(address.substr(from));
}

}  // namespace marbrook::scan
