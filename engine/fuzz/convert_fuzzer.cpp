// libFuzzer target: every input must keep every promise of the conversion,
// in the encoding decided for it, and as EUC-JP and as ISO-2022-JP.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "conversion_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  auto problems = marbrook::fuzz::CheckConversion(input);
  if (std::string pieces = marbrook::fuzz::CheckConversionInPieces(input); !pieces.empty()) problems.push_back(pieces);
  for (std::string& problem : marbrook::fuzz::CheckTitle(input)) problems.push_back(std::move(problem));
  for (std::string& problem : marbrook::fuzz::CheckPageName(input)) problems.push_back(std::move(problem));
  // Every input in the encodings that are named too, whatever it is decided
  // to be.
  using marbrook::Encoding;
  for (const auto& [encoding, name] : {std::pair{Encoding::kEucJp, "as EUC-JP, "}, std::pair{Encoding::kIso2022Jp, "as ISO-2022-JP, "}}) {
    for (std::string& problem : marbrook::fuzz::CheckConversionAs(input, encoding)) problems.push_back(name + problem);
  }
  for (const auto& [encoding, name] : {std::pair{Encoding::kUtf8, "as UTF-8 on a UTF-8 page, "},
                                       std::pair{Encoding::kCp932, "as CP932 on a UTF-8 page, "},
                                       std::pair{Encoding::kEucJp, "as EUC-JP on a UTF-8 page, "},
                                       std::pair{Encoding::kIso2022Jp, "as ISO-2022-JP on a UTF-8 page, "}}) {
    for (std::string& problem : marbrook::fuzz::CheckUtf8Page(input, encoding)) problems.push_back(name + problem);
  }
  if (problems.empty()) return 0;
  for (const auto& problem : problems) std::fprintf(stderr, "broken promise: %s\n", problem.c_str());
  std::abort();  // libFuzzer keeps the input as a finding
}
