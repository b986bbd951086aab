// A page made as its text comes, in pieces of any size, held against the
// page of the same bytes read as from a pipe (`marbrook -`); and the
// decision over a whole text.

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "byte_doubles.h"
#include "document.h"
#include "encoding.h"
#include "marbrook/engine.h"

namespace marbrook {
namespace {

struct Page {
  std::string bytes;
  Encoding encoding;
  std::uint64_t replaced;
};

// What the filter mode writes of `text`.
Page PipePage(std::string_view text, const std::string& title, std::optional<Encoding> forced, bool utf8_page) {
  support::MemorySource source(text, 4096);
  support::StringSink sink;
  OutputFile out(sink);
  DecidedSource decided(source, forced);
  const std::uint64_t replaced =
      ConvertDocumentFrom(decided, out, title, decided.encoding(), utf8_page ? scan::Page::kUtf8 : scan::Page::kOwn,
                          InputFile::kDefaultBuffer);
  return {sink.text, decided.encoding(), replaced};
}

// `text` through a PageStream in pieces of random sizes up to `largest`;
// the sink takes every byte as it comes.
Page StreamedPage(std::string_view text, const std::string& title, std::optional<Encoding> forced, bool utf8_page,
                  std::mt19937& random, std::size_t largest) {
  Page page;
  PageStream stream([&](std::string_view bytes) { page.bytes.append(bytes); }, title, forced, utf8_page);
  std::uniform_int_distribution<std::size_t> size(0, largest);
  while (!text.empty()) {
    const std::size_t n = std::min(size(random), text.size());
    stream.Write(text.substr(0, n));
    text.remove_prefix(n);
  }
  const StreamedConversion done = stream.Finish();
  page.encoding = done.encoding;
  page.replaced = done.replaced;
  return page;
}

std::string Repeated(std::string_view line, std::size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += line;
  return text;
}

std::string Utf16(std::u16string_view text, bool big_endian) {
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  }
  return bytes;
}

// Texts in every encoding, larger than a piece so that they are cut at many
// places, with lines that cross every cut: CR LF split between two writes,
// lone CRs and LFs, addresses, kana, an encoding's state carried over a cut.
TEST(PageStream, GivesThePipesPageWhateverThePieces) {
  const std::string cp932 = Repeated("\x83\x65\x83\x4C\x83\x58\x83\x67 <&> http://x.jp/\xB1?a&amp=1\r\n\r\x82\xa0\n", 700000);
  const std::string eucjp = Repeated("\xC6\xFC\xCB\xDC <&> \x8E\xB1http://x\x8E\xB6\x8E\xDE\n\r\n\xA4\xA2\r", 600000);
  // Lines that go on in the set of the line before them: JIS X 0208, and
  // katakana.
  const std::string iso = Repeated("\x1B$BF|\r\nK\\\n8l\x1B(B <&> http://x\r\n\x1B(I1\r2\x1B(Ba\n", 600000);
  const std::string utf8 = "\xEF\xBB\xBF" + Repeated("\xE6\x97\xA5\xE6\x9C\xAC <&> \xEF\xBD\xB1mailto:a@b\r\n\n", 500000);
  const std::string utf16 = Utf16(u"日本 <&> ｱ http://x\r\n\xD83D\xDE00 \xD800 tail", false);
  const struct {
    std::string_view name;
    std::string text;
    std::optional<Encoding> forced;
  } cases[] = {
      {"CP932", cp932, std::nullopt},
      {"EUC-JP", eucjp, std::nullopt},
      {"ISO-2022-JP", iso, std::nullopt},
      {"UTF-8", utf8, std::nullopt},
      {"UTF-16LE", Repeated(utf16, 300000), std::nullopt},
      {"UTF-16BE", Utf16(u"日本\r\nｶﾞ <x>", true) + "\x30", std::nullopt},
      {"forced EUC-JP", cp932, Encoding::kEucJp},
      {"forced UTF-16 of a big-endian mark", Utf16(u"a\r\nb", true), Encoding::kUtf16Le},
      {"empty", "", std::nullopt},
      {"a mark alone", "\xEF\xBB\xBF", std::nullopt},
      {"no line end", std::string(400000, 'x') + "\x82\xa0", std::nullopt},
      {"ISO-2022-JP's state alone after the last cut", Repeated("\x1B$BF|\r\n", 300000) + "\x1B$B", std::nullopt},
  };
  std::mt19937 random(45);
  for (const auto& c : cases) {
    for (const bool utf8_page : {false, true}) {
      const Page expected = PipePage(c.text, "T", c.forced, utf8_page);
      for (const std::size_t largest : {std::size_t{3}, std::size_t{70000}, std::size_t{2000000}}) {
        if (largest == 3 && c.text.size() > 700000) continue;  // the small pieces on the small texts
        const Page got = StreamedPage(c.text, "T", c.forced, utf8_page, random, largest);
        EXPECT_TRUE(got.bytes == expected.bytes) << c.name << (utf8_page ? " onto UTF-8" : "") << ", pieces up to "
                                                 << largest << ": " << got.bytes.size() << " bytes, "
                                                 << expected.bytes.size() << " expected";
        EXPECT_EQ(got.encoding, expected.encoding) << c.name;
        EXPECT_EQ(got.replaced, expected.replaced) << c.name;
      }
    }
  }
}

// The decision waits for the text it looks at: up to its first byte above
// 0x7F, 1 MiB at most, and the window from there. Nothing of the page comes
// before it.
TEST(PageStream, BeginsThePageOnceDecided) {
  std::string page;
  PageStream stream([&](std::string_view bytes) { page.append(bytes); });
  stream.Write(std::string(1000, 'a'));
  stream.Write("\xC6\xFC");
  EXPECT_EQ(stream.encoding(), std::nullopt);
  EXPECT_EQ(page, "");
  stream.Write(std::string(70000, 'b'));
  EXPECT_EQ(stream.encoding(), Encoding::kEucJp);
  EXPECT_NE(page.find("<body>"), std::string::npos);
  EXPECT_EQ(stream.Finish().encoding, Encoding::kEucJp);

  // A first byte above 0x7F past 1 MiB: CP932, as for a pipe, where the
  // whole text decides otherwise.
  const std::string late = std::string(1 << 20, 'a') + Repeated("\xC6\xFC\xCB\xDC", 1000);
  PageStream pipe([](std::string_view) {});
  pipe.Write(late);
  EXPECT_EQ(pipe.Finish().encoding, Encoding::kCp932);
  EXPECT_EQ(DecideText(ReaderOf(late)), Encoding::kEucJp);
}

TEST(DecideText, AsConvertTextDecides) {
  const struct {
    std::string text;
    std::optional<Encoding> forced;
    Encoding decided;
  } cases[] = {
      {"", std::nullopt, Encoding::kCp932},
      {"\xEF\xBB\xBF", std::nullopt, Encoding::kUtf8},
      {"a \x1B$BF|\x1B(B", std::nullopt, Encoding::kIso2022Jp},
      {"\xE6\x97\xA5\xE6\x9C\xAC", std::nullopt, Encoding::kUtf8},
      {"\xFE\xFF\x00" "a", Encoding::kUtf16Le, Encoding::kUtf16Be},
      {"\xE6\x97\xA5", Encoding::kEucJp, Encoding::kEucJp},
  };
  for (const auto& c : cases) EXPECT_EQ(DecideText(ReaderOf(c.text), c.forced), c.decided) << c.text;
}

// A sink that fails ends the stream: what follows is taken as nothing.
TEST(PageStream, TakesNothingAfterItsSinkThrew) {
  int calls = 0;
  PageStream stream(
      [&](std::string_view) {
        ++calls;
        throw std::runtime_error("full");
      },
      "", Encoding::kCp932);
  EXPECT_THROW(stream.Write("a\r\n"), std::runtime_error);
  stream.Write(std::string(300000, 'a') + "\r\n");
  stream.Finish();
  EXPECT_EQ(calls, 1);
}


}  // namespace
}  // namespace marbrook
