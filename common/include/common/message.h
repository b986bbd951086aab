#pragma once

// The one form of every message the program gives, on the command line and
// in its boxes, and how a name is shown in one. Below the engine, whose
// failures take the same form.

#include <string>
#include <string_view>

namespace marbrook {

// `name` as a message shows it (UTF-8, or the file system's own bytes): as
// it is where every character of it prints; else quoted as coreutils quotes
// a file's name in its messages, so that no name can begin a line of its
// own, move the cursor or colour the terminal. The name goes between single
// quotes, and each run of control characters (C0, DEL, C1) and of bytes that
// make no UTF-8 character goes between them as $'...', written \n, \t and
// the like, else as three octal digits: "a\nb" is shown 'a'$'\n''b', "it's\e"
// 'it'\''s'$'\033'. A name whose characters all print keeps its quotes and
// blanks as they are.
std::string QuotedName(std::string_view name);

// "NAME: TEXT", or "NAME: TEXT: REASON" where there is a reason: the name
// quoted (QuotedName), the text as given but for a full stop at its end,
// which goes before a reason. With no name, the text alone, and its reason.
// The command line puts "marbrook: " before it.
std::string Message(std::string_view name, std::string_view text, std::string_view reason = {});

}  // namespace marbrook
