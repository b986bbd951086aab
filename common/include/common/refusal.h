#pragma once

// The refusals that the command line and the window both give, made of the
// texts in texts.h.

#include <string>
#include <string_view>

namespace marbrook {

class Run;
struct Content;

// A refusal in the form of every message (common/message.h): the file's
// name, the refusal's fixed text and the reason, each where there is one:
// "memo.txt: 入力ファイルを読み込めません: Permission denied".
std::string RefusalText(std::string_view text, std::string_view file, std::string_view reason = {});

// What a file that is plainly no text is: "PNG 形式の画像です".
std::string WhatItIs(const Content& content);

// The refusal of a file `name` whose first bytes show it plainly no text
// (ContentOf): "写真.png: テキストファイルではありません: PNG 形式の画像です";
// without a name, "テキストファイルではありません: PNG 形式の画像です".
std::string NotTextRefusal(std::string_view name, const Content& content);

// The refusal of an encoding's name that no encoding has, with the names
// there are: "文字コード名「sjis」は使えません (shift_jis, cp932, ...).".
std::string EncodingNameRefusal(std::string_view label);
// The refusal of a page's encoding other than UTF-8:
// "ページの文字コードは utf-8 だけを指定できます: euc-jp".
std::string PageEncodingRefusal(std::string_view label);

// The warning that refuses the input `name`, "" when it can be read:
// "入力ファイルが存在しません." where no such file is there (in the window,
// also where a folder is; "入力ファイルがフォルダーです." with the name), else
// "入力ファイルを読み込めません." and the system's reason. `with_name` adds
// the file's name, and the reason to the first too, for a message that
// stands without the window. Unless `any_content` (an encoding the user
// named), a file that is plainly no text is refused too, named, with what
// it is: "写真.png: テキストファイルではありません: PNG 形式の画像です".
// `run`, where given, is the run that the file belongs to (marbrook::Run).
std::string InputRefusal(const std::string& name, bool with_name, bool any_content = false, Run* run = nullptr);

}  // namespace marbrook
