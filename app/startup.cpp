#include "startup.h"

#include "marbrook/document.h"
#include "marbrook/engine.h"
#include "texts.h"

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
    reporter.Warn(text::kNoInputFile);
    return kRefused;
  }
  const std::string output = HtmlFileName(LongFileName(input));
  if (output == input || SameFile(output, input)) {
    reporter.Warn(text::kSameFile);
    return kRefused;
  }
  try {
    ConvertFile(output, input, output);
  } catch (const FileError& e) {
    reporter.Warn(e.what());
    return kFailed;
  }
  return kConverted;
}

}  // namespace marbrook
