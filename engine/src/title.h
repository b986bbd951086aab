#pragma once

#include <string>
#include <string_view>

namespace marbrook {

// UTF-8 text in CP932. A character with no CP932 form becomes a decimal
// character reference; bytes that are not UTF-8 are kept as they are.
std::string TitleToCp932(std::string_view utf8);
// The same in EUC-JP.
std::string TitleToEucJp(std::string_view utf8);

}  // namespace marbrook
