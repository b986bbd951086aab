#pragma once

#include <string>
#include <vector>

#include "startup.h"

namespace marbrook {

// Converts what the arguments name, after the options (ParseCommandLine).
// When there is one file, or its argument text as a whole names a file, that
// one file, exactly as ConvertArgument does; `-` is the standard input.
// Otherwise each argument as if it were given alone, with the same checks,
// several at a time: each refusal or failure is told on its own line,
// "NAME: ...", in the order of the arguments, and all of them in one box at
// the end; the others are still converted. No page is written twice and no
// input is the page of another: a later argument that would be is refused.
// kFailed when any failed, or the options are wrong, else kRefused when any
// was refused.
ExitStatus ConvertArguments(const std::string& argument_text, const std::vector<std::string>& arguments,
                            Reporter& reporter);

}  // namespace marbrook
