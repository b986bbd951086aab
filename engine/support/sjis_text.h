#pragma once

// For tests and benchmarks: fixtures are written in UTF-8 and read in CP932.

#include <string>
#include <string_view>

namespace marbrook::support {

// The CP932 bytes of UTF-8 text; throws when a character has no CP932 form.
std::string Sjis(std::string_view utf8);

}  // namespace marbrook::support
