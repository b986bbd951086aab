#include "startup.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <system_error>

#include "common/refusal.h"
#include "common/texts.h"
#include "marbrook/build_info.h"
#include "marbrook/engine.h"

namespace marbrook {

std::string ArgumentText(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

namespace {

constexpr char kUsage[] =
    "使い方: marbrook [--encoding 文字コード] [ファイル]\n"
    "\n"
    "ファイルを指定すると, ウィンドウを開かずに, そのテキストファイル (Shift_JIS,\n"
    "UTF-8 か EUC-JP) を, 同じ文字コードの HTML ページに変換します. 文字コードは\n"
    "UTF-8 の BOM, 最初の 0x7F より大きいバイトからの 64 KiB が正しい UTF-8 か,\n"
    "正しい EUC-JP か, の順に決まり, どれでもなければ Shift_JIS です. ページはファイルと\n"
    "同じフォルダーに書かれ, その名前はファイル名 (フォルダーの部分を除く) の\n"
    "最初の「.」までに「html」を付けたものです (memo.txt なら memo.html,\n"
    "my.doc/a.b.txt なら my.doc/a.html). ページのタイトルは, この名前から\n"
    "フォルダーの部分を除いたもの (memo.html) です.\n"
    "引数はすべて空白でつないで一つの名前とします. ファイルを指定しないと,\n"
    "ウィンドウを開きます.\n"
    "\n"
    "  --encoding 文字コード\n"
    "             文字コードを決めずにこれとして読みます: shift_jis, cp932,\n"
    "             utf-8, euc-jp (大文字も可). iso-2022-jp はまだ使えません\n"
    "  --help     この説明を表示します\n"
    "  --version  バージョンを表示します\n"
    "  (その名前のファイルがあるときは, そのファイルを変換します)\n"
    "\n"
    "終了ステータス:\n"
    "  0  変換しました\n"
    "  1  入力ファイルが存在しないか読み込めないか, 出力ファイルが入力ファイルと\n"
    "     同じなので変換しません (ファイルと理由を標準エラー出力に表示します)\n"
    "  2  変換に失敗しました (ファイルと理由を標準エラー出力に表示します),\n"
    "     または --encoding の文字コード名が違うかありません\n";

// Whether an entry of that name is there, a broken link included: then the
// argument text is the user's file, not an option.
bool NamesAnEntry(const std::string& name) {
  std::error_code error;
  return std::filesystem::symlink_status(name, error).type() != std::filesystem::file_type::not_found;
}

constexpr char kEncodingOption[] = "--encoding";
constexpr char kEncodingNames[] = "shift_jis, cp932, utf-8, euc-jp, iso-2022-jp";

// The encoding that --encoding names, in lower case; none for a name unknown.
std::optional<Encoding> EncodingNamed(const std::string& name) {
  if (name == "shift_jis" || name == "cp932") return Encoding::kCp932;
  if (name == "utf-8") return Encoding::kUtf8;
  if (name == "euc-jp") return Encoding::kEucJp;
  return std::nullopt;
}

}  // namespace

std::string InformationFor(const std::string& argument_text) {
#ifdef _WIN32
  // Windows' own way to ask; no file can bear that name there.
  if (argument_text == "/?") return kUsage;
#endif
  if (argument_text != "--version" && argument_text != "--help") return {};
  if (NamesAnEntry(argument_text)) return {};
  if (argument_text == "--help") return kUsage;
  return "marbrook " + std::to_string(build::kVersionMajor) + '.' + std::to_string(build::kVersionMinor) + '.' +
         std::to_string(build::kVersionRevision) + '\n';
}

ExitStatus ConvertArgument(const std::string& argument_text, Reporter& reporter) {
  std::string input = argument_text;
  std::optional<Encoding> encoding;
  const std::string_view option = kEncodingOption;
  if (argument_text.starts_with(option) &&
      (argument_text.size() == option.size() || argument_text[option.size()] == ' ' ||
       argument_text[option.size()] == '=') &&
      !NamesAnEntry(argument_text)) {
    // --encoding NAME FILE (or --encoding=NAME FILE): the file's name is the
    // rest of the text, blanks and all.
    const std::string rest = argument_text.substr(std::min(argument_text.size(), option.size() + 1));
    const std::size_t blank = rest.find(' ');
    const std::string name = rest.substr(0, blank);
    input = blank == std::string::npos ? "" : rest.substr(blank + 1);
    if (name.empty()) {
      reporter.Warn("--encoding の後に文字コード名がありません (" + std::string(kEncodingNames) + ").");
      return kFailed;
    }
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "iso-2022-jp") {
      reporter.Warn("文字コード ISO-2022-JP での変換はまだできません.");
      return kFailed;
    }
    encoding = EncodingNamed(lower);
    if (!encoding) {
      reporter.Warn("文字コード名「" + name + "」は使えません (" + std::string(kEncodingNames) + ").");
      return kFailed;
    }
    if (input.empty()) {
      reporter.Warn("--encoding " + name + " の後に変換するファイルの名前がありません.");
      return kFailed;
    }
  }
  if (IsDeviceName(input)) {
    reporter.Warn(RefusalText(text::kDeviceName, input));
    return kRefused;
  }
  if (const std::string refusal = InputRefusal(input, true); !refusal.empty()) {
    reporter.Warn(refusal);
    return kRefused;
  }
  const std::string output = HtmlFileName(LongFileName(input));
  if (IsDeviceName(output)) {
    reporter.Warn(RefusalText(text::kDeviceName, output));
    return kRefused;
  }
  if (output == input || SameFile(output, input)) {
    reporter.Warn(RefusalText(text::kSameFile, output));
    return kRefused;
  }
  try {
    // No title: the page's own name, without its folders, is its title.
    ConvertFile(output, input, "", encoding);
  } catch (const std::exception& e) {
    // FileError, or a failure that is none of the files' (memory): either
    // way the page was not written, and the old one stays.
    reporter.Warn(e.what());
    return kFailed;
  }
  return kConverted;
}

}  // namespace marbrook
