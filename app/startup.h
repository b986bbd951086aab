#pragma once

#include <optional>
#include <string>
#include <vector>

#include "marbrook/engine.h"

namespace marbrook {

enum ExitStatus : int { kConverted = 0, kRefused = 1, kFailed = 2 };

// How a command-line run tells the user about a refusal or a failure.
class Reporter {
 public:
  virtual ~Reporter() = default;
  // One message: on standard error, and in a box where one can be shown.
  void Warn(const std::string& text) {
    Print(text);
    Show(text);
  }
  // One line on standard error, "marbrook: " before it.
  virtual void Print(const std::string& text) = 0;
  // A box, where one can be shown.
  virtual void Show(const std::string& text) = 0;
  // Where standard error is a terminal: draws `line` in place of the last
  // one drawn, or erases it when empty. Elsewhere nothing.
  virtual void Progress(const std::string& line) { (void)line; }
};

// The program's arguments as one text: joined with single blanks, so that a
// name with blanks works with or without the shell's quotes.
std::string ArgumentText(int argc, const char* const* argv);

// What `marbrook --version` or `marbrook --help` (also `/?` on Windows)
// prints on standard output. Empty for any other argument text, and when a
// file of that name exists: that file is converted, as any name is.
std::string InformationFor(const std::string& argument_text);

// Converts the file that the argument text names into the HTML page beside
// it; silent on success.
ExitStatus ConvertArgument(const std::string& argument_text, Reporter& reporter,
                           std::optional<Encoding> encoding = std::nullopt);

// The checks of one input before its conversion: its page's name, or false
// with `refusal` set to the message. `run`, where given, is the run of many
// files that the input belongs to.
bool PageFor(const std::string& input, std::string& page, std::string& refusal, Run* run = nullptr);

// Converts `input` into `page`: kConverted, or kFailed with `failure` set;
// kRefused, with the refusal, where the page turned out to be refused.
ExitStatus ConvertTo(const std::string& page, const std::string& input, std::string& failure,
                     std::optional<Encoding> encoding = std::nullopt, Run* run = nullptr);

// `--encoding NAME` (or `--encoding=NAME`) before the files, an option only
// where the argument text as a whole names no file: taken off the front of
// `arguments`, with the encoding it names, or a problem to tell (a wrong or
// missing name, ISO-2022-JP, no file after it).
struct EncodingOption {
  bool given = false;
  std::optional<Encoding> encoding;
  std::string problem;
};
EncodingOption TakeEncodingOption(const std::string& argument_text, std::vector<std::string>& arguments);

}  // namespace marbrook
