#pragma once

#include <string>

namespace marbrook {

enum ExitStatus : int { kConverted = 0, kRefused = 1, kFailed = 2 };

// How a command-line run tells the user about a refusal or a failure.
class Reporter {
 public:
  virtual ~Reporter() = default;
  virtual void Warn(const std::string& text) = 0;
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
ExitStatus ConvertArgument(const std::string& argument_text, Reporter& reporter);

}  // namespace marbrook
