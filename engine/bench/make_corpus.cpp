// make_corpus mixed|ascii|oneline|utf8 MEGABYTES FILE
#include <cstdio>
#include <cstdlib>
#include <string>

#include "corpus.h"

int main(int argc, char** argv) {
  using marbrook::bench::CorpusKind;
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_corpus mixed|ascii|oneline|utf8 MEGABYTES FILE\n");
    return 2;
  }
  const std::string kind_name = argv[1];
  const CorpusKind kind = kind_name == "ascii"     ? CorpusKind::kAscii
                          : kind_name == "oneline" ? CorpusKind::kOneLine
                          : kind_name == "utf8"    ? CorpusKind::kUtf8
                                                   : CorpusKind::kMixed;
  std::FILE* out = std::fopen(argv[3], "wb");
  if (out == nullptr) {
    std::perror(argv[3]);
    return 1;
  }
  const std::uint64_t bytes = std::strtoull(argv[2], nullptr, 10) << 20;
  marbrook::bench::MakeCorpus(kind, bytes, 1, [&](std::string_view piece) {
    std::fwrite(piece.data(), 1, piece.size(), out);
  });
  return std::fclose(out) == 0 ? 0 : 1;
}
