/*
 * Words failures in one place: a system error or a refused page goes through the overload taking
 * the reason as text.
 */
#include "failure.h"

#include <string>

#include "common/message.h"

namespace marbrook {

FileError Failure(std::string_view what, std::string_view file, std::string_view reason) {
  return FileError(Message(file, what, reason));
}

FileError Failure(std::string_view what, std::string_view file, platform::Error error) {
  return Failure(what, file, platform::Reason(error));
}

// The FileError is built only for its text, which becomes the refusal's.
PageRefused Refusal(std::string_view file, std::string_view reason) {
  return PageRefused(Failure(kCannotCreateOutput, file, reason).what());
}

// The reason must be a predicate, since it completes the sentence after は.
std::string About(std::string_view what, std::string_view reason) {
  return QuotedName(what) + " は" + std::string(reason);
}

}  // namespace marbrook
