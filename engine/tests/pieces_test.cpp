// A large file's body in pieces cut at line ends, converted on two threads.

#include <gtest/gtest.h>

#include <string>

#include "body.h"
#include "byte_doubles.h"
#include "pieces.h"

namespace marbrook {
namespace {

using support::MemorySource;
using support::StringSink;

std::string OneStream(std::string_view text) {
  MemorySource source(text);
  StringSink sink;
  InputFile in(source);
  OutputFile out(sink);
  ConvertBody(out, in, Encoding::kCp932);
  out.Flush();
  return sink.text;
}

// Converting in pieces, two at a time, must give what one stream gives:
// pieces of every size cut CR LF, lone CRs, long lines and addresses at
// every place.
TEST(ConvertBodyInPieces, AsInOneStream) {
  std::string input;
  for (int i = 0; i < 40; ++i) {
    input += "line " + std::to_string(i) + " <&> \x83\x68ttp://x\xb1\r\n";
    input += std::string(static_cast<std::size_t>(i % 7), '\r');
    input += "news:a\x81";
    input += i % 5 == 0 ? "\n" : "\r";
    if (i == 20) input += std::string(300, 'w') + "\x82\xa0http://long/" + std::string(200, 'q');
  }
  for (const std::string& text : {input, input + "tail", std::string("\r\n\r\n\r"), std::string(500, 'x')}) {
    const std::string expected = OneStream(text);
    for (std::size_t piece : {2u, 3u, 5u, 16u, 64u, 333u, 100000u}) {
      for (std::size_t read : {std::size_t{1}, std::size_t{7}, SIZE_MAX}) {
        MemorySource source(text, read);
        StringSink sink;
        ConvertBodyInPieces(source, sink, piece, Encoding::kCp932);
        EXPECT_EQ(sink.text, expected) << "pieces of " << piece << ", reads of " << read;
      }
    }
  }
}

}  // namespace
}  // namespace marbrook
