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
  // Whether Show shows a box: a display, and boxes wanted.
  virtual bool ShowsBoxes() = 0;
  // Where all the messages of a run can be read when its box shows only the
  // first (each has gone to Print already): a line for the box that says
  // so, standard error where the starter kept it, else a log written now
  // and named; "" where there is neither.
  virtual std::string KeepAll(const std::vector<std::string>& messages) = 0;
  // Where standard error is a terminal: draws `line` in place of the last
  // one drawn, or erases it when empty. Elsewhere nothing.
  virtual void Progress(const std::string& line) { (void)line; }
  // The room for text in a box, and how much of it `text` takes, in one
  // unit of the reporter's (a platform that lays its boxes out itself, in
  // pixels of the screen): what the box at the end of a run fits its lines
  // to. Here, lines.
  virtual std::size_t BoxRoom() { return std::size_t{17}; }
  virtual std::size_t HeightInBox(const std::string& text) {
    (void)text;
    return 1;
  }
};

// The program's arguments as one text: joined with single blanks, so that a
// name with blanks works with or without the shell's quotes.
std::string ArgumentText(int argc, const char* const* argv);

// What `marbrook --version` or `marbrook --help` (also `/?` on Windows)
// prints on standard output. Empty for any other argument text, and when a
// file of that name exists: that file is converted, as any name is.
// `usage`, where given, tells whether it is the usage.
std::string InformationFor(const std::string& argument_text, bool* usage = nullptr);

// The options that come before the files.
struct Options {
  std::optional<Encoding> encoding;   // --encoding NAME: read so, undecided
  std::optional<std::string> output;  // -o, --output PAGE: the page, or the folder of the pages
  std::string title;                  // --title TEXT: the page title; when empty, the page's name
  bool utf8_page = false;             // --to utf-8: the page in UTF-8, whatever the text's encoding
  bool force = false;                 // --force: a page named after its file replaces any file, not a page only
};

// Where a run's pages go.
struct Destination {
  enum Kind {
    kBeside,          // each beside its file, the standard input's onto the standard output
    kStandardOutput,  // -o -
    kPage,            // -o PAGE, for one file
    kFolder,          // -o DIR for several files, or -o DIR/: each under its own name
  } kind = kBeside;
  std::string name;  // the page, or the folder
};

// A command line taken apart: the options and the files after them, or a
// problem to tell (an unknown option, a wrong or missing value, no file),
// with status 2.
struct CommandLine {
  Options options;
  std::vector<std::string> files;  // the arguments after the options
  std::string text;                // their argument text: one name with blanks, or several
  std::string problem;
};

// The options at the front of `arguments`, each an option only where the
// argument text as a whole names no file: `--encoding NAME`, `-o PAGE` or
// `--output PAGE`, `--title TEXT` (or `--NAME=VALUE`), in any order, the
// last of one name counting; `--` ends them. `-` alone, or anything that does
// not begin with "-", begins the files; any other argument beginning with
// "-" is an unknown option, a problem.
CommandLine ParseCommandLine(const std::string& argument_text, std::vector<std::string> arguments);

// Where the pages of one file, or of `several`, go as the options say; a
// problem to tell, with status 2, where they cannot go there (several
// files onto one page).
std::string DestinationOf(const Options& options, bool several, Destination& destination);

// Whether the files, `-` alone, stand for the standard input: only where no
// file has that name. By the arguments, not their text, which on Windows
// keeps the blanks that cmd leaves before a redirection ("- < memo.txt").
bool IsStandardInput(const CommandLine& line);

// The checks of one input before its conversion, and its page's name
// (kStandardStream for the standard output): false with `refusal` set to
// the message where it is refused. `input` is kStandardStream for the
// standard input. A file that is plainly no text is refused unless
// `encoding_given`: the user said how to read it. `run`, where given, is
// the run of many files that the input belongs to. A page named after its
// file replaces no file that is not a page of this program unless `force`
// (--force); one named with -o replaces what is there.
bool PageFor(const std::string& input, const Destination& destination, std::string& page, std::string& refusal,
             bool encoding_given = false, Run* run = nullptr, bool force = false);

// Converts `input` into `page`: kConverted, with in `failure` a note where
// bytes of a UTF-8 page's text made no character, or kFailed with
// `failure` set; kRefused, with the refusal, where the page turned out to be
// refused.
ExitStatus ConvertTo(const std::string& page, const std::string& input, const Options& options,
                     std::string& failure, Run* run = nullptr);

// Converts the one input that the argument text names (kStandardStream for
// the standard input) as `destination` says; silent on success.
ExitStatus ConvertArgument(const std::string& input, const Options& options, const Destination& destination,
                           Reporter& reporter);

}  // namespace marbrook
