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

// Short enough for a box on a small screen, and in lines short enough for a
// narrow one; the help document and the manual page tell the rest.
constexpr char kUsage[] =
    "使い方: marbrook [--encoding 文字コード] [ファイル...]\n"
    "\n"
    "テキストファイルを, 同じフォルダーの\n"
    "HTML ページに変換します (memo.txt なら\n"
    "memo.html). 文字コード (Shift_JIS, UTF-8,\n"
    "EUC-JP, ISO-2022-JP) はファイルごとに\n"
    "決まります. ファイルを指定しないと,\n"
    "ウィンドウを開きます.\n"
    "\n"
    "--encoding 文字コード\n"
    "    決めずにこれとして読みます: shift_jis,\n"
    "    cp932, utf-8, euc-jp, iso-2022-jp\n"
#ifdef _WIN32
    "--help, /?  この説明を表示します\n"
#else
    "--help     この説明を表示します\n"
#endif
    "--version  バージョンを表示します\n"
    "\n"
    "終了ステータス:\n"
    "  0  変換しました\n"
    "  1  変換しなかったファイルがあります\n"
    "  2  変換に失敗しました (--encoding の誤りも)\n"
#ifdef _WIN32
    "詳しくはヘルプ (marbrook.TXT) をご覧ください.\n";
#else
    "詳しくは man marbrook をご覧ください.\n";
#endif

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

bool PageFor(const std::string& input, std::string& page, std::string& refusal, bool encoding_given) {
  if (IsDeviceName(input)) {
    refusal = RefusalText(text::kDeviceName, input);
    return false;
  }
  refusal = InputRefusal(input, true, encoding_given);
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
  if (const std::string reason = PageRefusal(page); !reason.empty()) {
    refusal = RefusalText(text::kPageRefused, page, reason);
    return false;
  }
  return true;
}

ExitStatus ConvertTo(const std::string& page, const std::string& input, std::string& failure,
                     std::optional<Encoding> encoding) {
  try {
    // No title: the page's own name, without its folders, is its title.
    ConvertFile(page, input, "", encoding);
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
  if (!PageFor(argument_text, page, message, encoding.has_value())) {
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
