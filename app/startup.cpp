#include "startup.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "common/message.h"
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

// A usage line and a line an option, as cmark's; the rules are the manual
// page's. One screen of 80 columns by 24 lines, each Japanese character two
// columns wide.
constexpr char kUsageHead[] =
    "使い方: marbrook [オプション] [ファイル...]\n"
    "        marbrook [オプション] -\n"
    "テキストファイルを, 同じ文字コードの HTML ページに変換します. ページは\n"
    "ファイルと同じフォルダーに書きます (memo.txt なら memo.html). - は標準入力を\n"
    "読んで, ページを標準出力に書きます. 引数がないと, ウィンドウを開きます.\n"
    "\n"
    "  -o, --output ページ    ページの名前 (- は標準出力, 複数のときはフォルダー)\n"
    "  --title タイトル       ページのタイトル (ないときは, ページの名前)\n"
    "  --encoding 文字コード  文字コードを決めずに, これとして読みます\n"
    "  --to utf-8             ページを UTF-8 で書きます (ブラウザーの読むとおりに)\n"
    "  --force                このプログラムのページでないファイルも置き換えます\n"
    "  --                     ここから後はファイルの名前です\n"
#ifdef _WIN32
    "  --help, /?             この説明を表示します\n"
#else
    "  --help                 この説明を表示します\n"
#endif
    "  --version              バージョンを表示します\n"
    "\n"
    "文字コード: ";
constexpr char kUsageTail[] =
    " (大文字も可)\n"
    "引数全体がファイルの名前のときは, オプションとせずに, そのファイルを変換します.\n"
    "終了ステータス: 0 変換しました, 1 変換しませんでした (理由は標準エラー出力に),\n"
#ifdef _WIN32
    "2 失敗しました. 詳しくはヘルプ (marbrook.TXT) をご覧ください.\n";
#else
    "2 失敗しました. 詳しくは man marbrook をご覧ください.\n";
#endif

// A name as std::filesystem takes it: the file system's own bytes on POSIX,
// UTF-8 on Windows (where a narrow string would be the ANSI code page's).
std::filesystem::path PathOf(const std::string& name) {
#ifdef _WIN32
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
#else
  return name;
#endif
}

// Whether an entry of that name is there, a broken link included: then the
// argument text is the user's file, not an option. A name too long for the
// system names none: the text of many files is one.
bool NamesAnEntry(const std::string& name) {
  std::error_code error;
  const auto type = std::filesystem::symlink_status(PathOf(name), error).type();
  return type != std::filesystem::file_type::not_found && error != std::errc::filename_too_long;
}

bool IsFolder(const std::string& name) {
  std::error_code error;
  return std::filesystem::is_directory(PathOf(name), error);
}

std::size_t DirectoryPartLength(std::string_view name) {
#ifdef _WIN32
  const std::size_t separator = name.find_last_of("\\/");
  if (separator != std::string_view::npos) return separator + 1;
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? 0 : colon + 1;
#else
  const std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
#endif
}

bool EndsWithSeparator(std::string_view name) { return !name.empty() && DirectoryPartLength(name) == name.size(); }

// What an option does with its value: sets it, or says what is wrong.
using TakeValue = std::string (*)(Options& options, const std::string& value);

struct OptionRule {
  std::string_view name;
  std::string_view short_name;  // none when empty
  std::string_view value;       // what the value is, for the message where it is missing
  bool may_be_empty;
  TakeValue take;
  bool takes_value = true;  // else a switch, given alone: "--force"
};

std::string TakeEncoding(std::optional<Encoding>& encoding, const std::string& label) {
  encoding = EncodingForLabel(label);
  if (encoding) return {};
  return EncodingNameRefusal(label);
}

// An option a row: another one is one more row, and its field in Options.
constexpr OptionRule kOptions[] = {
    {"--encoding", "", "文字コード名", false,
     [](Options& o, const std::string& value) { return TakeEncoding(o.encoding, value); }},
    {"--output", "-o", "出力ファイルの名前", false,
     [](Options& o, const std::string& value) {
       o.output = value;
       return std::string();
     }},
    {"--title", "", "タイトル", true,
     [](Options& o, const std::string& value) {
       o.title = value;
       return std::string();
     }},
    {"--to", "", "ページの文字コード名", false,
     [](Options& o, const std::string& value) {
       // A page in its text's encoding needs no option.
       o.utf8_page = EncodingForLabel(value) == Encoding::kUtf8;
       return o.utf8_page ? std::string() : PageEncodingRefusal(value);
     }},
    {"--force", "", "", true,
     [](Options& o, const std::string&) {
       o.force = true;
       return std::string();
     },
     false},
};

// An argument in the options' place that begins with "-" and is none of
// them: a mistyped option, never taken for a file's name.
constexpr char kUnknownOption[] =
    "使えないオプションです (- で始まる名前のファイルは, ./ を前に付けるか -- の後に書きます).";

// The option that `argument` is, and its value where it holds one
// ("--title=TEXT"); null where it is none.
const OptionRule* OptionOf(const std::string& argument, std::optional<std::string>& value) {
  for (const OptionRule& rule : kOptions) {
    if (argument == rule.name || (!rule.short_name.empty() && argument == rule.short_name)) return &rule;
    if (rule.takes_value && argument.size() > rule.name.size() && argument.starts_with(rule.name) &&
        argument[rule.name.size()] == '=') {
      value = argument.substr(rule.name.size() + 1);
      return &rule;
    }
  }
  return nullptr;
}

}  // namespace

std::string InformationFor(const std::string& given, bool* usage_asked) {
  if (usage_asked != nullptr) *usage_asked = false;
  // The labels in lines that fit the screen, broken after a comma.
  std::string labels = EncodingLabels();
  if (const std::size_t comma = labels.find(", utf-16"); comma != std::string::npos) labels.replace(comma, 2, ",\n  ");
  const std::string usage = kUsageHead + labels + kUsageTail;
  std::string_view argument_text = given;
#ifdef _WIN32
  // cmd leaves the blanks before a redirection ("--help > usage.txt"), and
  // no name of Windows' ends in one.
  while (argument_text.ends_with(' ')) argument_text.remove_suffix(1);
  // Windows' own way to ask; no file can bear that name there.
  if (argument_text == "/?") {
    if (usage_asked != nullptr) *usage_asked = true;
    return usage;
  }
#endif
  if (argument_text != "--version" && argument_text != "--help") return {};
  if (NamesAnEntry(given)) return {};
  if (argument_text == "--help") {
    if (usage_asked != nullptr) *usage_asked = true;
    return usage;
  }
  return "marbrook " + std::to_string(build::kVersionMajor) + '.' + std::to_string(build::kVersionMinor) + '.' +
         std::to_string(build::kVersionRevision) + '\n';
}

CommandLine ParseCommandLine(const std::string& argument_text, std::vector<std::string> arguments) {
  CommandLine line;
  std::size_t taken = 0;
  std::string options_given;  // as typed, for the message where no file follows them
  const bool a_name = NamesAnEntry(argument_text);
  while (taken < arguments.size() && !a_name) {
    const std::string& argument = arguments[taken];
    std::optional<std::string> value;
    const OptionRule* rule = argument == "--" ? nullptr : OptionOf(argument, value);
    if (rule == nullptr && argument != "--") {
      // "-" alone is the standard input.
      if (argument.size() > 1 && argument.front() == '-') line.problem = Message(argument, kUnknownOption);
      if (!line.problem.empty()) return line;
      break;
    }
    options_given += (options_given.empty() ? "" : " ") + argument;
    ++taken;
    if (rule == nullptr) break;  // "--": the files follow
    if (!rule->takes_value) value = "";
    if (!value && taken < arguments.size()) {
      value = arguments[taken++];
      options_given += " " + *value;
    }
    if (!value || (value->empty() && !rule->may_be_empty)) {
      const std::string typed = argument.starts_with(rule->name) ? std::string(rule->name) : argument;
      line.problem = QuotedName(typed) + " の後に" + std::string(rule->value) + "がありません.";
      return line;
    }
    line.problem = rule->take(line.options, *value);
    if (!line.problem.empty()) return line;
  }
  line.files.assign(arguments.begin() + static_cast<std::ptrdiff_t>(taken), arguments.end());
  if (taken == 0) {
    line.text = argument_text;
  } else {
    for (const std::string& file : line.files) line.text += (line.text.empty() ? "" : " ") + file;
  }
  if (line.files.empty() && taken > 0) {
    line.problem = QuotedName(options_given) + " の後に変換するファイルの名前がありません.";
  }
  return line;
}

bool IsStandardInput(const CommandLine& line) {
  return line.files.size() == 1 && line.files[0] == "-" && !NamesAnEntry(line.text);
}

std::string DestinationOf(const Options& options, bool several, Destination& destination) {
  destination = {};
  if (!options.output) return {};
  const std::string& output = *options.output;
  if (output == "-" && !several) {
    destination.kind = Destination::kStandardOutput;
  } else if (several || EndsWithSeparator(output)) {
    // "-o site/" is a folder whatever follows, so that a command meant for
    // many files never writes one file named "site".
    if (!IsFolder(output)) {
      return Message(output, several ? "ファイルが複数のときは, -o に既にあるフォルダーを指定します."
                                      : "-o のフォルダーがありません.");
    }
    destination = {Destination::kFolder, output};
  } else {
    destination = {Destination::kPage, output};
  }
  return {};
}

bool PageFor(const std::string& input, const Destination& destination, std::string& page, std::string& refusal,
             bool encoding_given, Run* run, bool force) {
  const bool standard_input = input == kStandardStream;
  if (!standard_input) {
    if (IsDeviceName(input)) {
      refusal = RefusalText(text::kDeviceName, input);
      return false;
    }
    refusal = InputRefusal(input, true, encoding_given, run);
    if (!refusal.empty()) return false;
  }
  // The page's own name, where it is made from the input's: as the folder
  // lists the file (a FIFO or a device as it was given), or as it was given
  // where the folder lists none (a hidden file).
  const auto own_page = [&]() -> std::optional<std::string> {
    const std::string stored = LongFileName(input, run);
    std::string own = stored.substr(DirectoryPartLength(stored));
    if (own.empty()) own = input.substr(DirectoryPartLength(input));
    if (own.empty()) return std::nullopt;
    return HtmlFileName(own);
  };
  Destination::Kind kind = destination.kind;
  // The standard input has no name to make one of.
  if (standard_input && kind == Destination::kFolder) kind = Destination::kPage;
  switch (kind) {
    case Destination::kBeside:
    case Destination::kFolder:
      if (standard_input) {
        page = kStandardStream;
        return true;
      }
      if (kind == Destination::kBeside && KindOf(input, run) == FileKind::kDevice) {
        refusal = RefusalText(text::kNoPageBesideADevice, input);
        return false;
      }
      if (const std::optional<std::string> own = own_page()) {
        if (kind == Destination::kBeside) {
          page = input.substr(0, DirectoryPartLength(input));
        } else {
          page = destination.name;
#ifdef _WIN32
          if (!EndsWithSeparator(page)) page += '\\';
#else
          if (!EndsWithSeparator(page)) page += '/';
#endif
        }
        page += *own;
      } else {
        refusal = RefusalText(text::kNoPageName, input);
        return false;
      }
      break;
    case Destination::kStandardOutput:
      page = kStandardStream;
      return true;
    case Destination::kPage:
      page = destination.name;
      break;
  }
  // A folder where the page would go, given or made of the input's name.
  if (KindOf(page, run) == FileKind::kFolder) {
    refusal = RefusalText(text::kOutputIsAFolder, page);
    return false;
  }
  if (IsDeviceName(page)) {
    refusal = RefusalText(text::kDeviceName, page);
    return false;
  }
  if (!standard_input && (page == input || SameFile(page, input, run))) {
    refusal = RefusalText(text::kSameFile, page);
    return false;
  }
  if (const std::string reason = PageRefusal(page, run); !reason.empty()) {
    refusal = RefusalText(text::kPageRefused, page, reason);
    return false;
  }
  // A name the user did not type replaces a page of this program only, as
  // a name typed with -o replaces what is there, as cp does.
  if (kind != Destination::kPage && !force && IsOtherThanAPage(page, run)) {
    refusal = RefusalText(text::kNotAPage, page);
    return false;
  }
  return true;
}

ExitStatus ConvertTo(const std::string& page, const std::string& input, const Options& options,
                     std::string& failure, Run* run) {
  try {
    // With no title, the page's own name, without its folders, is its title.
    const Conversion conversion = ConvertFile(page, input, options.title, options.encoding, options.utf8_page, run);
    if (conversion.replaced != 0) {
      char note[160];
      std::snprintf(note, sizeof note, text::kReplaced, static_cast<unsigned long long>(conversion.replaced));
      failure = note;
    }
  } catch (const NotText& e) {
    // A stream, which no check could read first, refused as a file is.
    failure = RefusalText(text::kNotText, e.what(), WhatItIs(e.content()));
    return kRefused;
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

ExitStatus ConvertArgument(const std::string& input, const Options& options, const Destination& destination,
                           Reporter& reporter) {
  std::string page, message;
  if (!PageFor(input, destination, page, message, options.encoding.has_value(), nullptr, options.force)) {
    reporter.Warn(message);
    return kRefused;
  }
  const ExitStatus status = ConvertTo(page, input, options, message);
  if (status != kConverted) {
    reporter.Warn(message);
  } else if (!message.empty()) {
    // A note, the page written: where it is seen, as a refusal is. The
    // standard input has no name to put before it.
    reporter.Warn(Message(input, message));
  }
  return status;
}

}  // namespace marbrook
