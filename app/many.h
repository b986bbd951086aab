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
// the end (RunBox); the others are still converted. No page is written twice and no
// input is the page of another: a later argument that would be is refused.
// kFailed when any failed, or the options are wrong, else kRefused when any
// was refused.
// How many messages the box at the end of a run shows at most: more would
// make it taller than a small screen.
inline constexpr std::size_t kMessagesInBox = 15;

// One line of a run's messages: the message the file would get alone, where
// that names it first, or else its name before it, "NAME: ..." (a failure
// of its page names the page), so that each names it once.
std::string MessageLine(const std::string& input, const std::string& message);

// The box at the end of a run: the first of `lines`, each without its
// input's folder, which the page shares, as many as fit the reporter's box
// (BoxRoom, HeightInBox) and kMessagesInBox at most, then how many more
// there are and where all of them went (the reporter's KeepAll).
std::string RunBox(const std::vector<std::string>& inputs, const std::vector<std::string>& lines,
                   Reporter& reporter);

ExitStatus ConvertArguments(const std::string& argument_text, const std::vector<std::string>& arguments,
                            Reporter& reporter);

}  // namespace marbrook
