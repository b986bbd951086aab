#pragma once

// How the engine words a failure: what could not be done, the file, and the
// reason. Each text is written here once.

#include <string_view>

#include "marbrook/engine.h"
#include "platform.h"

namespace marbrook {

inline constexpr std::string_view kCannotOpenInput = "入力ファイルを開けません";
inline constexpr std::string_view kCannotReadInput = "入力ファイルを読み込めません";
inline constexpr std::string_view kCannotCreateOutput = "出力ファイルを作成できません";
inline constexpr std::string_view kCannotWriteOutput = "出力ファイルに書き込めません";
inline constexpr std::string_view kOutputIsTheInput = "入力ファイルと同じファイルです";
inline constexpr std::string_view kNameOfADevice = "デバイスの名前です";
// A file that ended before the size it had when it was opened: cut while it
// was read, its page would be a part of it.
inline constexpr std::string_view kShrankWhileRead = "読んでいる間に短くなりました";
// A temporary file of the system's, named in place of a file: "一時ファイル
// (/tmp)".
inline constexpr std::string_view kTemporaryFile = "一時ファイル";
// The standard streams, named in place of a file.
inline constexpr std::string_view kStandardInput = "標準入力";
inline constexpr std::string_view kStandardOutput = "標準出力";

// Why a page is refused (PageRefusal): what the page's name, or the file or
// link named before the text, is.
inline constexpr std::string_view kIsADevice = "デバイスです";
inline constexpr std::string_view kIsAFifo = "名前付きパイプ (FIFO) です";
inline constexpr std::string_view kIsASocket = "ソケットです";
inline constexpr std::string_view kIsAPipe = "パイプです";
inline constexpr std::string_view kIsOthersLink = "誰でも書き込めるフォルダーにある, 他のユーザーのシンボリックリンクです";
inline constexpr std::string_view kIsOthersFile = "誰でも書き込めるフォルダーにある, 他のユーザーのファイルです";
inline constexpr std::string_view kIsOthersReparsePoint = "他のユーザーのシンボリックリンクかジャンクションです";
inline constexpr std::string_view kChangedWhileChecked = "確かめている間に変わりました";

// "<file>: <what>: <reason>", the file's name quoted where it must be
// (common/message.h).
FileError Failure(std::string_view what, std::string_view file, std::string_view reason);
// The same with the system's reason for `error`.
FileError Failure(std::string_view what, std::string_view file, platform::Error error);
// The page `file` refused, for `reason`: "<file>: <kCannotCreateOutput>: <reason>".
PageRefused Refusal(std::string_view file, std::string_view reason);
// `reason` about `what` where that is not the page's name itself:
// "/dev/full はデバイスです".
std::string About(std::string_view what, std::string_view reason);

}  // namespace marbrook
