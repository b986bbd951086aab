// The engine alone, in memory: bytes in, bytes out.
#include <benchmark/benchmark.h>

#include "byte_doubles.h"
#include "corpus.h"
#include "document.h"
#include "encoding.h"
#include "marbrook/engine.h"
#include "scan/scan.h"

namespace marbrook::bench {
namespace {

using support::MemorySource;

// Drops the page and keeps only its length, so that storing the output is no part of the time
// measured.
class NullSink : public ByteSink {
 public:
  void Write(const char*, std::size_t size) override { bytes += size; }
  std::size_t bytes = 0;
};

// For the benchmark that skips detection and must name the encoding itself. ASCII and one-line
// text count as CP932, the encoding they are generated in.
Encoding EncodingOf(CorpusKind kind) {
  switch (kind) {
    case CorpusKind::kUtf8:
      return Encoding::kUtf8;
    case CorpusKind::kEucJp:
      return Encoding::kEucJp;
    case CorpusKind::kIso2022Jp:
      return Encoding::kIso2022Jp;
    case CorpusKind::kMixed:
    case CorpusKind::kAscii:
    case CorpusKind::kOneLine:
      break;
  }
  return Encoding::kCp932;
}

// Through a 64 KiB input buffer, as a pipe is read: its encoding decided
// first.
void Convert(benchmark::State& state, CorpusKind kind, scan::Path path) {
  // The chosen path stays in force beyond this call, so each benchmark sets its own before
  // converting. A skipped benchmark must return here, before its timing loop.
  if (!scan::UsePath(path)) {
    state.SkipWithError("this processor lacks the path");
    return;
  }
  // Made once, outside the timed loop.
  const std::string corpus = MakeCorpus(kind, 32u << 20);
  for (auto _ : state) {
    MemorySource source(corpus);
    // Built anew each round, so the cost of deciding the encoding is part of the time. The plan
    // below is then chosen from that decision.
    DecidedSource decided(source);
    NullSink sink;
    InputFile in(decided);
    OutputFile out(sink);
    ConvertDocument(out, in, "bench", PlanFor(decided.encoding()));
    benchmark::DoNotOptimize(sink.bytes);
  }
  // The rate counts the input's encoded bytes, so the longer ISO-2022-JP form of the same text
  // counts as more bytes.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(corpus.size()));
}

// Where the text lies, as a large file's pieces are converted.
void ConvertInPlace(benchmark::State& state, CorpusKind kind, scan::Path path) {
  if (!scan::UsePath(path)) {
    state.SkipWithError("this processor lacks the path");
    return;
  }
  const std::string text = MakeCorpus(kind, 32u << 20);
  // Zero bytes are laid before and after the text. The view handed to InputFile starts past the
  // front padding and its size leaves out both ends, so the padding is not converted as text.
  std::string padded(InputFile::kFrontPadding, '\0');
  padded += text;
  padded.append(InputFile::kPadding, '\0');
  for (auto _ : state) {
    NullSink sink;
    InputFile in(InputFile::Padded{padded.data() + InputFile::kFrontPadding, text.size()});
    OutputFile out(sink);
    // The encoding comes from the corpus kind; unlike in Convert, no detection is timed.
    ConvertDocument(out, in, "bench", PlanFor(EncodingOf(kind)));
    benchmark::DoNotOptimize(sink.bytes);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// Through the engine's entry point for text in memory, the page in memory.
void ConvertText(benchmark::State& state, CorpusKind kind, scan::Path path) {
  if (!scan::UsePath(path)) {
    state.SkipWithError("this processor lacks the path");
    return;
  }
  const std::string text = MakeCorpus(kind, 32u << 20);
  for (auto _ : state) {
    // Qualified, because the plain name would find this benchmark function. The page is built and
    // freed within each round, so its memory management is timed too.
    std::string page = marbrook::ConvertText(text, "bench");
    benchmark::DoNotOptimize(page.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// Registers both the buffered and the in-place run under one name. The last statement has no
// semicolon; the line using the macro supplies it.
#define MARBROOK_BENCH(name, kind, path)                                                   \
  BENCHMARK_CAPTURE(Convert, name, kind, path)->Unit(benchmark::kMillisecond)->MinTime(1); \
  BENCHMARK_CAPTURE(ConvertInPlace, name, kind, path)->Unit(benchmark::kMillisecond)->MinTime(1)

MARBROOK_BENCH(mixed, CorpusKind::kMixed, scan::Path::kAvx2);
MARBROOK_BENCH(ascii, CorpusKind::kAscii, scan::Path::kAvx2);
MARBROOK_BENCH(utf8, CorpusKind::kUtf8, scan::Path::kAvx2);
MARBROOK_BENCH(eucjp, CorpusKind::kEucJp, scan::Path::kAvx2);
MARBROOK_BENCH(iso2022jp, CorpusKind::kIso2022Jp, scan::Path::kAvx2);
// The same five kinds again on the portable path, for comparison with AVX2 on one machine.
MARBROOK_BENCH(mixed_portable, CorpusKind::kMixed, scan::Path::kPortable);
MARBROOK_BENCH(ascii_portable, CorpusKind::kAscii, scan::Path::kPortable);
MARBROOK_BENCH(utf8_portable, CorpusKind::kUtf8, scan::Path::kPortable);
MARBROOK_BENCH(eucjp_portable, CorpusKind::kEucJp, scan::Path::kPortable);
MARBROOK_BENCH(iso2022jp_portable, CorpusKind::kIso2022Jp, scan::Path::kPortable);
BENCHMARK_CAPTURE(ConvertText, mixed, CorpusKind::kMixed, scan::Path::kAvx2)->Unit(benchmark::kMillisecond)->MinTime(1);

}  // namespace
}  // namespace marbrook::bench

BENCHMARK_MAIN();
