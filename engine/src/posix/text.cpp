// The system's texts on POSIX systems: its reasons.
#include <cerrno>
#include <cstring>

#include "platform.h"

namespace marbrook::platform {

std::string Reason(Error error) { return std::strerror(static_cast<int>(error)); }

Error OutOfMemory() { return ENOMEM; }

}  // namespace marbrook::platform
