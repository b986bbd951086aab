#include "startup.h"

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

ExitStatus ConvertArgument(const std::string& argument_text, Reporter& reporter) {
  const std::string& input = argument_text;
  if (!FileExists(input)) {
    reporter.Warn("入力ファイルが存在しません.");
    return kRefused;
  }
  const std::string output = HtmlFileName(LongFileName(input));
  if (output == input || SameFile(output, input)) {
    reporter.Warn("ファイル名が同じです.");
    return kRefused;
  }
  try {
    ConvertFile(output, input, output);
  } catch (const std::exception& e) {
    // FileError, or a failure that is none of the files' (memory): either
    // way the page was not written, and the old one stays.
    reporter.Warn(e.what());
    return kFailed;
  }
  return kConverted;
}

}  // namespace marbrook
