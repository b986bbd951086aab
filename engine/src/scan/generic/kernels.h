#pragma once

// A reader's kernels: the reader paired with each writer, one kernel a
// page, written once here for every reader and every family. A family's
// unit for a reader includes this with its vector.

#include "scan/family.h"
#include "scan/generic/body_scan.h"
#include "scan/writers/own_bytes.h"
#include "scan/writers/utf8_page.h"

namespace marbrook::scan {
namespace {

template <class Reader>
constexpr PageKernels KernelsOf() {
  PageKernels k{};
  k[static_cast<std::size_t>(Page::kOwn)] = ConvertWith<Reader, OwnBytes>;
  k[static_cast<std::size_t>(Page::kUtf8)] = ConvertWith<Reader, Utf8Page>;
  return k;
}

}  // namespace
}  // namespace marbrook::scan
