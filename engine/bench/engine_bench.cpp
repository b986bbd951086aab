// The engine alone, in memory: bytes in, bytes out.
#include <benchmark/benchmark.h>

#include "corpus.h"
#include "marbrook/document.h"

namespace marbrook::bench {
namespace {

class NullSink : public ByteSink {
 public:
  void Write(const char*, std::size_t size) override { bytes += size; }
  std::size_t bytes = 0;
};

void Convert(benchmark::State& state, CorpusKind kind) {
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

BENCHMARK_CAPTURE(Convert, mixed, CorpusKind::kMixed)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(Convert, ascii, CorpusKind::kAscii)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
}  // namespace marbrook::bench

BENCHMARK_MAIN();
