// A large file's body in pieces cut at line ends, converted on several threads.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

#include "byte_doubles.h"
#include "document.h"
#include "pieces.h"

// A sanitizer's runtime brings an operator new of its own, which this one
// may not replace.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MARBROOK_OWN_OPERATOR_NEW 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MARBROOK_OWN_OPERATOR_NEW 0
#endif
#endif
#ifndef MARBROOK_OWN_OPERATOR_NEW
#define MARBROOK_OWN_OPERATOR_NEW 1
#endif

// Memory that runs out: while g_allocations_left is not negative, each
// allocation of any thread takes one from it, and those past the last fail.
std::atomic<long> g_allocations_left{-1};

#if MARBROOK_OWN_OPERATOR_NEW
void* operator new(std::size_t size) {
  if (g_allocations_left.load(std::memory_order_relaxed) >= 0 && g_allocations_left.fetch_sub(1) <= 0) {
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace marbrook {
namespace {

using support::MemorySource;
using support::StringSink;

std::string OneStream(std::string_view text, Encoding encoding) {
  MemorySource source(text);
  StringSink sink;
  InputFile in(source);
  OutputFile out(sink);
  PlanFor(encoding).body(out, in);
  out.Flush();
  return sink.text;
}

// Converting in pieces, on one thread or several, must give what one
// stream gives: pieces of every size cut CR LF, lone CRs, long lines and
// addresses at every place.
TEST(ConvertBodyInPieces, AsInOneStream) {
  std::string input;
  for (int i = 0; i < 40; ++i) {
    input += "line " + std::to_string(i) + " <&> \x83\x68ttp://x\xb1\r\n";
    input += std::string(static_cast<std::size_t>(i % 7), '\r');
    input += "news:a\x81";
    input += i % 5 == 0 ? "\n" : "\r";
    if (i == 20) input += std::string(300, 'w') + "\x82\xa0http://long/" + std::string(200, 'q');
  }
  // EUC-JP: its kana cut from its code at a piece's edge, and LF alone.
  std::string euc;
  for (int i = 0; i < 40; ++i) {
    euc += "\xC6\xFC <&> \x8E\xB1http://x\x8E\xB6\x8E\xDE" + std::string(static_cast<std::size_t>(i % 5), '\n');
    euc += i % 3 == 0 ? "\r\n" : "\r";
  }
  // ISO-2022-JP: the set and the shift in force carried over every cut.
  std::string iso;
  for (int i = 0; i < 40; ++i) {
    iso += "\x1B$BF|" + std::string(static_cast<std::size_t>(i % 4), '\n') + "0&\x1B(Bhttp://x<\x0E" "1\r\n2";
    iso += i % 3 == 0 ? "\x0F\x1B(J\\\n" : "\x1B(I3\r";
  }
  const std::pair<std::string, Encoding> texts[] = {
      {input, Encoding::kCp932},           {input + "tail", Encoding::kCp932},
      {"\r\n\r\n\r", Encoding::kCp932}, {std::string(500, 'x'), Encoding::kCp932},
      {euc, Encoding::kEucJp},             {euc + "\x8E", Encoding::kEucJp},
      {iso, Encoding::kIso2022Jp},         {iso + "\x1B$(", Encoding::kIso2022Jp},
      // Pieces of 16 cut these at their end: what is carried over is the
      // state alone.
      {"x\x1B$BF|K\\8l$N%F\r\n", Encoding::kIso2022Jp}, {"\x1B(I123456789abc\n", Encoding::kIso2022Jp},
  };
  for (const auto& [text, encoding] : texts) {
    const std::string expected = OneStream(text, encoding);
    for (std::size_t piece : {2u, 3u, 5u, 16u, 64u, 333u, 100000u}) {
      for (std::size_t read : {std::size_t{1}, std::size_t{7}, SIZE_MAX}) {
        for (std::size_t workers : {1u, 2u, 3u, 5u}) {
          MemorySource source(text, read);
          StringSink sink;
          ConvertBodyInPieces(source, sink, piece, PlanFor(encoding), workers);
          EXPECT_EQ(sink.text, expected) << "pieces of " << piece << ", reads of " << read << ", " << workers
                                         << " workers";
        }
      }
    }
  }
}

// Memory that runs out at any allocation, a worker's thread among them,
// fails the conversion with std::bad_alloc, which ConvertFile tells as its
// reason; it never ends the process (a thread left joinable, an exception
// out of a thread), and where it runs out nowhere the page is the same.
TEST(ConvertBodyInPieces, MemoryRunningOutAnywhereFailsTheConversion) {
  if (!MARBROOK_OWN_OPERATOR_NEW) GTEST_SKIP() << "the sanitizer's operator new cannot be made to fail";
  std::string text;
  for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + " <&> http://x.jp/?a=1\r\n";
  const std::string expected = OneStream(text, Encoding::kCp932);
  long made = 0;  // by the last conversion
  const auto convert = [&](long allocations) {
    MemorySource source(text, 7);
    StringSink sink;
    sink.text.reserve(2 * expected.size());
    bool done = true;
    g_allocations_left = allocations;
    try {
      ConvertBodyInPieces(source, sink, 64, PlanFor(Encoding::kCp932), 4);
    } catch (const std::bad_alloc&) {
      done = false;
    }
    made = allocations - g_allocations_left.exchange(-1);
    if (done) {
      EXPECT_EQ(sink.text, expected) << "with " << allocations << " allocations";
    }
    return done;
  };
  // How many one conversion makes, then each one failed in turn.
  ASSERT_TRUE(convert(1 << 20));
  const long all = made;
  ASSERT_GT(all, 4);
  int failed = 0;
  for (long n = 0; n < all; ++n) failed += convert(n) ? 0 : 1;
  EXPECT_GT(failed, 0);
}

}  // namespace
}  // namespace marbrook
