#pragma once

#include <string>
#include <string_view>

namespace marbrook {

// A title, given in UTF-8, as the text of a page's <title> in CP932: "<",
// ">" and "&" as "&lt;", "&gt;" and "&amp;", a control character as its
// decimal character reference, and a character that CP932 cannot give as a
// browser reads it back (by the WHATWG Encoding Standard's decoder) as its
// reference, "&#12316;"; bytes that are not UTF-8 are kept as they are.
std::string TitleToCp932(std::string_view utf8);
// The same in EUC-JP.
std::string TitleToEucJp(std::string_view utf8);
// The same in ISO-2022-JP, JIS X 0208 within ESC $ B and back in ASCII at
// its end: half-width katakana and JIS X 0212, which it lacks, become
// references, and so does each byte that is not UTF-8, as U+FFFD's.
std::string TitleToIso2022Jp(std::string_view utf8);
// The same on a UTF-8 page, whose every character is its own; a byte that
// is not UTF-8 as U+FFFD's reference.
std::string TitleToUtf8(std::string_view utf8);

}  // namespace marbrook
