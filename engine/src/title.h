#pragma once

#include <string>
#include <string_view>

namespace marbrook {

// UTF-8 text in CP932. A character with no CP932 form becomes a decimal
// character reference; bytes that are not UTF-8 are kept as they are.
std::string TitleToCp932(std::string_view utf8);
// The same in EUC-JP.
std::string TitleToEucJp(std::string_view utf8);
// The same in ISO-2022-JP, JIS X 0208 within ESC $ B and back in ASCII at
// its end: half-width katakana and JIS X 0212, which it lacks, become
// references.
std::string TitleToIso2022Jp(std::string_view utf8);

}  // namespace marbrook
