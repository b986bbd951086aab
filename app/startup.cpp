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
    "使い方: marbrook [--encoding 文字コード] [ファイル...]\n"
    "\n"
    "ファイルを指定すると, ウィンドウを開かずに, そのテキストファイル (Shift_JIS,\n"
    "UTF-8, EUC-JP か ISO-2022-JP) を, 同じ文字コードの HTML ページに変換します.\n"
    "文字コードは次の順に決まります: UTF-8 の BOM があれば UTF-8. 最初の ESC か\n"
    "0x7F より大きいバイトが ISO-2022-JP の文字集合の指示 (ESC $ @, ESC $ B,\n"
    "ESC ( J, ESC ( I, ESC $ ( D) で, そこからの 64 KiB に 0x7F より大きいバイトが\n"
    "なく, 2 バイト文字集合の指示があり, 指示がすべて正しければ ISO-2022-JP.\n"
    "最初の 0x7F より大きいバイトからの 64 KiB が正しい UTF-8 なら UTF-8, 正しい\n"
    "EUC-JP なら EUC-JP. どれでもなければ Shift_JIS です. ページはファイルと\n"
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
    "  --encoding 文字コード\n"
    "             文字コードを決めずにこれとして読みます: shift_jis, cp932,\n"
    "             utf-8, euc-jp, iso-2022-jp (大文字も可)\n"
    "  --help     この説明を表示します\n"
    "  --version  バージョンを表示します\n"
    "  (その名前のファイルがあるときは, そのファイルを変換します)\n"
    "\n"
    "終了ステータス:\n"
    "  0  変換しました (複数のときは, すべて)\n"
    "  1  入力ファイルが存在しないか読み込めないか, 出力ファイルが入力ファイルと\n"
    "     同じか, デバイスや FIFO か, 誰でも書き込めるフォルダーにある他のユーザーの\n"
    "     リンクを通るので変換しません (ファイルと理由を標準エラー出力に表示します;\n"
    "     複数のときは, 変換しなかったファイルがあり, 失敗したファイルはありません)\n"
    "  2  変換に失敗しました (ファイルと理由を標準エラー出力に表示します; 複数の\n"
    "     ときは, 失敗したファイルがあります), または --encoding の文字コード名が\n"
    "     違うかありません\n";

// Whether an entry of that name is there, a broken link included: then the
// argument text is the user's file, not an option.
bool NamesAnEntry(const std::string& name) {
  std::error_code error;
  return std::filesystem::symlink_status(name, error).type() != std::filesystem::file_type::not_found;
}

constexpr char kEncodingNames[] = "shift_jis, cp932, utf-8, euc-jp, iso-2022-jp";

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

bool PageFor(const std::string& input, std::string& page, std::string& refusal, Run* run) {
  if (IsDeviceName(input)) {
    refusal = RefusalText(text::kDeviceName, input);
    return false;
  }
  refusal = InputRefusal(input, true, run);
  if (!refusal.empty()) return false;
  page = HtmlFileName(LongFileName(input, run));
  if (IsDeviceName(page)) {
    refusal = RefusalText(text::kDeviceName, page);
    return false;
  }
  if (page == input || SameFile(page, input, run)) {
    refusal = RefusalText(text::kSameFile, page);
    return false;
  }
  if (const std::string reason = PageRefusal(page, run); !reason.empty()) {
    refusal = RefusalText(text::kPageRefused, page, reason);
    return false;
  }
  return true;
}

ExitStatus ConvertTo(const std::string& page, const std::string& input, std::string& failure,
                     std::optional<Encoding> encoding, Run* run) {
  try {
    // No title: the page's own name, without its folders, is its title.
    ConvertFile(page, input, "", encoding, run);
  } catch (const PageRefused& e) {
    // What the checks would have refused, had the files not changed since.
    failure = e.what();
    return kRefused;
  } catch (const std::exception& e) {
    // FileError, or a failure that is none of the files' (memory): either
    // way the page was not written, and the old one stays.
    failure = e.what();
    return kFailed;
  }
  return kConverted;
}

ExitStatus ConvertArgument(const std::string& argument_text, Reporter& reporter, std::optional<Encoding> encoding) {
  std::string page, message;
  if (!PageFor(argument_text, page, message)) {
    reporter.Warn(message);
    return kRefused;
  }
  const ExitStatus status = ConvertTo(page, argument_text, message, encoding);
  if (status != kConverted) reporter.Warn(message);
  return status;
}

EncodingOption TakeEncodingOption(const std::string& argument_text, std::vector<std::string>& arguments) {
  EncodingOption option;
  const std::string_view flag = "--encoding";
  if (arguments.empty() || NamesAnEntry(argument_text)) return option;
  std::string name;
  std::size_t taken;
  if (arguments[0] == flag) {
    if (arguments.size() > 1) name = arguments[1];
    taken = std::min<std::size_t>(arguments.size(), 2);
  } else if (arguments[0].starts_with("--encoding=")) {
    name = arguments[0].substr(flag.size() + 1);
    taken = 1;
  } else {
    return option;
  }
  option.given = true;
  arguments.erase(arguments.begin(), arguments.begin() + static_cast<std::ptrdiff_t>(taken));
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (name.empty()) {
    option.problem = "--encoding の後に文字コード名がありません (" + std::string(kEncodingNames) + ").";
  } else if (lower == "shift_jis" || lower == "cp932") {
    option.encoding = Encoding::kCp932;
  } else if (lower == "utf-8") {
    option.encoding = Encoding::kUtf8;
  } else if (lower == "euc-jp") {
    option.encoding = Encoding::kEucJp;
  } else if (lower == "iso-2022-jp") {
    option.encoding = Encoding::kIso2022Jp;
  } else {
    option.problem = "文字コード名「" + name + "」は使えません (" + std::string(kEncodingNames) + ").";
  }
  if (option.problem.empty() && arguments.empty()) {
    option.problem = "--encoding " + name + " の後に変換するファイルの名前がありません.";
  }
  return option;
}

}  // namespace marbrook
