#pragma once

#include "scan/generic/rules.h"
#include "scan/scan.h"

namespace marbrook::scan {
namespace {

// The first byte in [p, end) that is no URL character, or end.
[[maybe_unused]] inline const Byte* UrlEndPortable(const Byte* p, const Byte* end) {
  while (p < end && IsUrlByte(*p)) ++p;
  return p;
}

}  // namespace
}  // namespace marbrook::scan
