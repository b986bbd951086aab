#pragma once

#include <string_view>

namespace marbrook {

// Whether `window`, from a file's first byte above 0x7F, reads as EUC-JP:
// every character whole (a sequence its end cuts short counts), and, where
// its bytes could as well be Shift_JIS half-width katakana, read as EUC-JP
// mostly kana and punctuation, as Japanese text is.
bool IsEucJpWindow(std::string_view window);

}  // namespace marbrook
