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

// "<what>: <file>: <reason>"
FileError Failure(std::string_view what, std::string_view file, std::string_view reason);
// The same with the system's reason for `error`.
FileError Failure(std::string_view what, std::string_view file, platform::Error error);

}  // namespace marbrook
