#pragma once

// The refusals that the command line and the window both give, made of the
// texts in texts.h.

#include <string>
#include <string_view>

#include "marbrook/engine.h"

namespace marbrook {

// A refusal's fixed text, then the file's name and the system's reason,
// each where there is one: "入力ファイルを読み込めません. memo.txt: Permission
// denied".
std::string RefusalText(std::string_view text, std::string_view file, std::string_view reason = {});

// The warning that refuses the input `name`, "" when it can be read:
// "入力ファイルが存在しません." where no such file is there, else
// "入力ファイルを読み込めません." and the system's reason. `with_name` adds
// the file's name, and the reason to the first too, for a message that
// stands without the window. Unless `any_content` (an encoding the user
// named), a file that is plainly no text is refused too, named, with what
// it is: "テキストファイルではありません. 写真.png: PNG 形式の画像です".
// `run`, where given, is the run that the file belongs to (marbrook::Run).
std::string InputRefusal(const std::string& name, bool with_name, bool any_content = false, Run* run = nullptr);

// The refusal of `file`, plainly no text, for what `content` says it is:
// what InputRefusal says of such a file, and the command line and the
// window of an input found so as it was read (NotText).
std::string NotTextRefusal(std::string_view file, const Content& content);

}  // namespace marbrook
