/*
 * Builds the engine's error texts from their parts and returns the exception objects for the
 * caller to throw. The overload for a system error and Refusal both go through the first Failure,
 * which keeps one layout.
 */
#include "failure.h"

#include <string>

namespace marbrook {

FileError Failure(std::string_view what, std::string_view file, std::string_view reason) {
  std::string text(what);
  text += ": ";
  text += file;
  text += ": ";
  text += reason;
  return FileError(text);
}

FileError Failure(std::string_view what, std::string_view file, platform::Error error) {
  return Failure(what, file, platform::Reason(error));
}

PageRefused Refusal(std::string_view file, std::string_view reason) {
  return PageRefused(Failure(kCannotCreateOutput, file, reason).what());
}

std::string About(std::string_view what, std::string_view reason) {
  return std::string(what) + " は" + std::string(reason);
}

}  // namespace marbrook
