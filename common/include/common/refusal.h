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

// The refusal of a file `name` whose first bytes show it plainly no text
// (ContentOf): "テキストファイルではありません. 写真.png: PNG 形式の画像です";
// without a name, "テキストファイルではありません. PNG 形式の画像です".
std::string NotTextRefusal(std::string_view name, const Content& content);

// The refusal of an encoding's name that no encoding has, with the names
// there are: "文字コード名「sjis」は使えません (shift_jis, cp932, ...).".
std::string EncodingNameRefusal(std::string_view label);
// The refusal of a page's encoding other than UTF-8:
// "ページの文字コードは utf-8 だけを指定できます: euc-jp".
std::string PageEncodingRefusal(std::string_view label);

// The warning that refuses the input `name`, "" when it can be read:
// "入力ファイルが存在しません." where no such file is there, else
// "入力ファイルを読み込めません." and the system's reason. `with_name` adds
// the file's name, and the reason to the first too, for a message that
// stands without the window. Unless `any_content` (an encoding the user
// named), a file that is plainly no text is refused too, named, with what
// it is: "テキストファイルではありません. 写真.png: PNG 形式の画像です".
// `run`, where given, is the run that the file belongs to (marbrook::Run).
std::string InputRefusal(const std::string& name, bool with_name, bool any_content = false, Run* run = nullptr);

}  // namespace marbrook
