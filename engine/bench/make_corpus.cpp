// make_corpus mixed|ascii|oneline|utf8|eucjp|iso2022jp MEGABYTES FILE
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "corpus.h"

int main(int argc, char** argv) {
  using marbrook::bench::CorpusKind;
  const std::map<std::string, CorpusKind> kinds = {
      {"mixed", CorpusKind::kMixed}, {"ascii", CorpusKind::kAscii},   {"oneline", CorpusKind::kOneLine},
      {"utf8", CorpusKind::kUtf8},   {"eucjp", CorpusKind::kEucJp}, {"iso2022jp", CorpusKind::kIso2022Jp}};
  // The count is tested first, so argv[1] is read only when all three arguments are there. A wrong
  // count and an unknown kind both end at the usage text.
  const auto kind_found = argc == 4 ? kinds.find(argv[1]) : kinds.end();
  if (kind_found == kinds.end()) {
    std::fprintf(stderr, "usage: make_corpus mixed|ascii|oneline|utf8|eucjp|iso2022jp MEGABYTES FILE\n");
    return 2;
  }
  const CorpusKind kind = kind_found->second;
  // Binary mode keeps CR LF and LF as generated, even where text mode would translate them.
  std::FILE* out = std::fopen(argv[3], "wb");
  if (out == nullptr) {
    std::perror(argv[3]);
    return 1;
  }
  // Megabytes to bytes: 3 becomes 3 << 20, or 3,145,728.
  const std::uint64_t bytes = std::strtoull(argv[2], nullptr, 10) << 20;
  marbrook::bench::MakeCorpus(kind, bytes, 1, [&](std::string_view piece) {
    std::fwrite(piece.data(), 1, piece.size(), out);
  });
  return std::fclose(out) == 0 ? 0 : 1;
}
