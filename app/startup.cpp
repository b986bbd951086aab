#include "startup.h"

#include <filesystem>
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
    "使い方: marbrook [ファイル]\n"
    "\n"
    "ファイルを指定すると, ウィンドウを開かずに, そのテキストファイル (Shift_JIS\n"
    "か UTF-8) を, 同じ文字コードの HTML ページに変換します. ページはファイルと\n"
    "同じフォルダーに書かれ, その名前はファイル名 (フォルダーの部分を除く) の\n"
    "最初の「.」までに「html」を付けたものです (memo.txt なら memo.html,\n"
    "my.doc/a.b.txt なら my.doc/a.html). ページのタイトルは, この名前から\n"
    "フォルダーの部分を除いたもの (memo.html) です.\n"
    "引数はすべて空白でつないで一つの名前とします. ファイルを指定しないと,\n"
    "ウィンドウを開きます.\n"
    "\n"
    "  --help     この説明を表示します\n"
    "  --version  バージョンを表示します\n"
    "  (その名前のファイルがあるときは, そのファイルを変換します)\n"
    "\n"
    "終了ステータス:\n"
    "  0  変換しました\n"
    "  1  入力ファイルが存在しないか読み込めないか, 出力ファイルが入力ファイルと\n"
    "     同じなので変換しません (ファイルと理由を標準エラー出力に表示します)\n"
    "  2  変換に失敗しました (ファイルと理由を標準エラー出力に表示します)\n";

}  // namespace

std::string InformationFor(const std::string& argument_text) {
#ifdef _WIN32
  // Windows' own way to ask; no file can bear that name there.
  if (argument_text == "/?") return kUsage;
#endif
  if (argument_text != "--version" && argument_text != "--help") return {};
  // Any entry of that name, a broken link included, is the user's file.
  std::error_code error;
  if (std::filesystem::symlink_status(argument_text, error).type() != std::filesystem::file_type::not_found) return {};
  if (argument_text == "--help") return kUsage;
  return "marbrook " + std::to_string(build::kVersionMajor) + '.' + std::to_string(build::kVersionMinor) + '.' +
         std::to_string(build::kVersionRevision) + '\n';
}

ExitStatus ConvertArgument(const std::string& argument_text, Reporter& reporter) {
  const std::string& input = argument_text;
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
    ConvertFile(output, input, "");
  } catch (const std::exception& e) {
    // FileError, or a failure that is none of the files' (memory): either
    // way the page was not written, and the old one stays.
    reporter.Warn(e.what());
    return kFailed;
  }
  return kConverted;
}

}  // namespace marbrook
