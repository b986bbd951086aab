// The engine alone, in memory: bytes in, bytes out.
#include <benchmark/benchmark.h>

#include "corpus.h"
#include "marbrook/document.h"
#include "scan.h"

namespace marbrook::bench {
namespace {

class NullSink : public ByteSink {
 public:
  void Write(const char*, std::size_t size) override { bytes += size; }
  std::size_t bytes = 0;
};

void Convert(benchmark::State& state, CorpusKind kind, scan::Path path) {
  if (!scan::UsePath(path)) {
    state.SkipWithError("this processor lacks the path");
    return;
  }
  const std::string corpus = MakeCorpus(kind, 32u << 20);
  for (auto _ : state) {
    MemorySource source(corpus);
    NullSink sink;
    InputFile in(source);
    OutputFile out(sink);
    ConvertDocument(out, in, "bench");
    benchmark::DoNotOptimize(sink.bytes);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(corpus.size()));
}

BENCHMARK_CAPTURE(Convert, mixed, CorpusKind::kMixed, scan::Path::kAvx2)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(Convert, ascii, CorpusKind::kAscii, scan::Path::kAvx2)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(Convert, mixed_portable, CorpusKind::kMixed, scan::Path::kPortable)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);
BENCHMARK_CAPTURE(Convert, ascii_portable, CorpusKind::kAscii, scan::Path::kPortable)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

}  // namespace
}  // namespace marbrook::bench

BENCHMARK_MAIN();
