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
    "使い方: marbrook [ファイル...]\n"
    "\n"
    "ファイルを指定すると, ウィンドウを開かずに, そのテキストファイル (Shift_JIS\n"
    "か UTF-8) を, 同じ文字コードの HTML ページに変換します. ページはファイルと\n"
    "同じフォルダーに書かれ, その名前はファイル名 (フォルダーの部分を除く) の\n"
    "最初の「.」までに「html」を付けたものです (memo.txt なら memo.html,\n"
    "my.doc/a.b.txt なら my.doc/a.html). ページのタイトルは, この名前から\n"
    "フォルダーの部分を除いたもの (memo.html) です.\n"
    "引数をすべて空白でつないだものがファイルの名前なら, そのファイルを変換します\n"
    "(空白を含む名前は引用符がなくても構いません). そうでなければ, 引数それぞれを\n"
    "一つだけ指定したときと同じように, 同時にいくつか変換します. 変換できない\n"
    "ファイルは名前とともに順に表示し, 他のファイルは変換を続けます. 同じページに\n"
    "なるファイルや, 前のファイルのページは変換しません. ファイルを指定しないと,\n"
    "ウィンドウを開きます.\n"
    "\n"
    "  --help     この説明を表示します\n"
    "  --version  バージョンを表示します\n"
    "  (その名前のファイルがあるときは, そのファイルを変換します)\n"
    "\n"
    "終了ステータス:\n"
    "  0  変換しました (複数のときは, すべて)\n"
    "  1  入力ファイルが存在しないか読み込めないか, 出力ファイルが入力ファイルと\n"
    "     同じなので変換しません (ファイルと理由を標準エラー出力に表示します;\n"
    "     複数のときは, 変換しなかったファイルがあり, 失敗したファイルはありません)\n"
    "  2  変換に失敗しました (ファイルと理由を標準エラー出力に表示します; 複数の\n"
    "     ときは, 失敗したファイルがあります)\n";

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

bool PageFor(const std::string& input, std::string& page, std::string& refusal) {
  if (IsDeviceName(input)) {
    refusal = RefusalText(text::kDeviceName, input);
    return false;
  }
  refusal = InputRefusal(input, true);
  if (!refusal.empty()) return false;
  page = HtmlFileName(LongFileName(input));
  if (IsDeviceName(page)) {
    refusal = RefusalText(text::kDeviceName, page);
    return false;
  }
  if (page == input || SameFile(page, input)) {
    refusal = RefusalText(text::kSameFile, page);
    return false;
  }
  return true;
}

ExitStatus ConvertTo(const std::string& page, const std::string& input, std::string& failure) {
  try {
    // No title: the page's own name, without its folders, is its title.
    ConvertFile(page, input, "");
  } catch (const std::exception& e) {
    // FileError, or a failure that is none of the files' (memory): either
    // way the page was not written, and the old one stays.
    failure = e.what();
    return kFailed;
  }
  return kConverted;
}

ExitStatus ConvertArgument(const std::string& argument_text, Reporter& reporter) {
  std::string page, message;
  if (!PageFor(argument_text, page, message)) {
    reporter.Warn(message);
    return kRefused;
  }
  const ExitStatus status = ConvertTo(page, argument_text, message);
  if (status != kConverted) reporter.Warn(message);
  return status;
}

}  // namespace marbrook
