// The conversion of a body's lines, through its kernel over memory, on
// every scan path. Every case also runs with the input in small pieces and
// with the smallest buffers, where the scan crosses buffer edges everywhere.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "byte_doubles.h"
#include "document.h"
#include "scan/generic/references.h"
#include "scan/scan.h"
#include "test_support.h"

namespace marbrook {
namespace {

using support::MemorySource;
using support::StringSink;
using test::Sjis;

struct Setup {
  std::size_t piece;
  std::size_t in_buffer;
  std::size_t out_buffer;
};
const Setup kSetups[] = {
    {SIZE_MAX, InputFile::kDefaultBuffer, OutputFile::kDefaultBuffer},
    {1, InputFile::kDefaultBuffer, OutputFile::kDefaultBuffer},
    {3, InputFile::kMinBuffer, OutputFile::kMinBuffer},
    {SIZE_MAX, InputFile::kMinBuffer + 1, OutputFile::kMinBuffer + 3},
};

std::string Body(std::string_view input, const Setup& s, Encoding encoding = Encoding::kCp932, bool utf8_page = false,
                 std::uint64_t* replaced = nullptr) {
  MemorySource source(input, s.piece);
  StringSink sink;
  InputFile in(source, s.in_buffer);
  OutputFile out(sink, s.out_buffer);
  const std::uint64_t n = PlanFor(encoding, utf8_page ? scan::Page::kUtf8 : scan::Page::kOwn).body(out, in);
  if (replaced != nullptr) *replaced = n;
  out.Flush();
  return sink.text;
}

// Every scan path the processor has, and the fastest again at the end.
const scan::Path kPaths[] = {scan::Path::kPortable, scan::Path::kAvx2};

class PathGuard {
 public:
  ~PathGuard() { scan::UsePath(scan::Path::kAvx2) || scan::UsePath(scan::Path::kPortable); }
};

void ExpectBody(std::string_view input, std::string_view expected, Encoding encoding = Encoding::kCp932) {
  PathGuard guard;
  for (scan::Path path : kPaths) {
    if (!scan::UsePath(path)) continue;
    for (const Setup& s : kSetups) {
      EXPECT_EQ(Body(input, s, encoding), expected) << "path " << static_cast<int>(path) << ", piece " << s.piece
                                          << ", buffers " << s.in_buffer << "/" << s.out_buffer
                                          << ", input: " << input;
    }
  }
}

std::string A(std::string_view address) {
  return "<a href=\"" + std::string(address) + "\">" + std::string(address) + "</a>";
}

struct Case {
  std::string input;     // one line, UTF-8
  std::string expected;  // its output line without "<br>"
};

TEST(ConvertBody, WorkedExamplesAndEdges) {
  const std::vector<Case> cases = {
      {"a<b>&c", "a&lt;b&gt;&amp;c"},
      {"see ftp://a/b?c=1&d=2. next", "see " + A("ftp://a/b?c=1&d=2.") + " next"},
      {"xftp://a FTP://a", "x" + A("ftp://a") + " FTP://a"},
      {"<ftp://a>", "&lt;" + A("ftp://a") + "&gt;"},
      {"(news:x)", "(" + A("news:x)")},
      {"ftp://aあ", A("ftp://a") + "あ"},
      {"ftp://aftp://b", A("ftp://aftp://b")},
      {"ｶﾞｷﾞﾊﾟ｡ｰ", "カ゛キ゛ハ゜。ー"},
      {"", ""},
      {"It's \"quoted\", 全角テキスト　と ＡＢＣ", "It's \"quoted\", 全角テキスト　と ＡＢＣ"},
      // A scheme alone is a link; each of the five.
      {"http://", A("http://")},
      {"ftp://", A("ftp://")},
      {"file://", A("file://")},
      {"news:", A("news:")},
      {"mailto:", A("mailto:")},
      // Capitals, a scheme cut short, or full-width letters are no scheme.
      {"HTTP://a Http://a hTTp://a", "HTTP://a Http://a hTTp://a"},
      {"http:/a http:a ftp:a file:/a", "http:/a http:a ftp:a file:/a"},
      {"ｈｔｔｐ://a", "ｈｔｔｐ://a"},
      // What ends a run, and what belongs to it.
      {"&http://a?x&y", "&amp;" + A("http://a?x&y")},
      {"http://aｱ", A("http://a") + "ア"},
      {"http://a\"b http://a<b", A("http://a") + "\"b " + A("http://a") + "&lt;b"},
      {"http://a\"http://b<ftp://c", A("http://a") + "\"" + A("http://b") + "&lt;" + A("ftp://c")},
      {"http://a\tb http://a b", A("http://a") + "\tb " + A("http://a") + " b"},
      {"mailto:me@x.jp, http://x/(1)'.", A("mailto:me@x.jp,") + " " + A("http://x/(1)'.")},
      {"file://c:\\x~y", A("file://c:\\x~y")},
      {"hthttp://a", "ht" + A("http://a")},
      {"news:news:x", A("news:news:x")},
      {"a\x1b" "b\x7fhttp://a", "a\x1b" "b\x7f" + A("http://a")},
      {"ｱhttp://a", "ア" + A("http://a")},
      {"｡｢｣､･ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝﾞﾟ",
       "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜"},
  };
  for (const Case& c : cases) ExpectBody(Sjis(c.input) + "\r\n", Sjis(c.expected) + "<br>\r\n");
}

// A link leads to and shows its address: an "&" that a browser would read
// as a reference is "&amp;", in the href by the rule of an attribute's
// value ("&copy=1" stays), in the text by that of a text; every other stays.
TEST(ConvertBody, ALinkLeadsToAndShowsItsAddress) {
  const std::string long_path = "http://example.jp/" + std::string(70, 'p');
  const struct {
    std::string address;
    std::string href;
    std::string text;
  } cases[] = {
      {"http://example.com/p?lang=ja&copy=1&reg=2&not=3", "http://example.com/p?lang=ja&copy=1&reg=2&not=3",
       "http://example.com/p?lang=ja&amp;copy=1&amp;reg=2&amp;not=3"},
      {"http://a/?b=2&c&lt&x=&AMP", "http://a/?b=2&c&amp;lt&x=&amp;AMP", "http://a/?b=2&c&amp;lt&x=&amp;AMP"},
      {"http://a/&copyright&notin;&notit;&foo;&amp;", "http://a/&copyright&amp;notin;&notit;&foo;&amp;amp;",
       "http://a/&amp;copyright&amp;notin;&amp;notit;&foo;&amp;amp;"},
      {"http://a/&#60;&#x3c&#xg&#&", "http://a/&amp;#60;&amp;#x3c&#xg&#&", "http://a/&amp;#60;&amp;#x3c&#xg&#&"},
      {"http://a/&hellip;&hellip&Aacute", "http://a/&amp;hellip;&hellip&amp;Aacute",
       "http://a/&amp;hellip;&hellip&amp;Aacute"},
      {long_path + "&copy", long_path + "&amp;copy", long_path + "&amp;copy"},
      {"http://&amp", "http://&amp;amp", "http://&amp;amp"},
  };
  for (const auto& c : cases) {
    ExpectBody(c.address + " x\r\n", "<a href=\"" + c.href + "\">" + c.text + "</a> x<br>\r\n");
  }
  // An address's "&"s are looked for as its end is, a vector at a time: a
  // reference is found around the vectors' and the block's edges.
  for (const std::size_t length : std::initializer_list<std::size_t>{31, 32, 33, 62, 63, 64, 65, 66, 96, 97, 129}) {
    const std::string path = "http://a/" + std::string(length - 12, 'p');
    for (const std::string tail : {"&lt", "&zz"}) {
      const std::string written = path + (tail == "&lt" ? "&amp;lt" : tail);
      SCOPED_TRACE(path + tail);
      ExpectBody(path + tail + " x\r\n", "<a href=\"" + written + "\">" + written + "</a> x<br>\r\n");
    }
  }
}

// Inside an address, what follows an "&" is settled by its first word where
// it can be: the same answer as the whole rule, at every length the address
// may cut it to, whatever lies past its end.
TEST(ConvertBody, AnAddressParameterIsAReferenceByTheWholeRule) {
  const char* const names[] = {"copy", "amp", "lt", "para", "not", "notin", "AElig", "lang", "page", "x", "zz",
                               "abcdefgh", "abcdefghij", "12", "#", "#1", "#x", "#xA", ""};
  const char* const after[] = {"", ";", "=", "x", "1", "&", "#", "/"};
  for (const char* name : names) {
    for (const char* next : after) {
      const std::string text = std::string(name) + next;
      for (std::size_t n = 0; n <= text.size(); ++n) {
        // The bytes past the address's end are letters, which must not
        // lengthen its run.
        std::string padded = text.substr(0, n) + "qqqqqqqqqqqqqqqq";
        SCOPED_TRACE(text.substr(0, n));
        EXPECT_EQ(scan::BeginsReferenceInText(padded.data(), n), scan::BeginsReference(std::string_view(padded).substr(0, n)));
      }
    }
  }
}

// Cases over raw bytes: double-byte characters whose second byte looks like
// something else, and bytes that are not CP932.
TEST(ConvertBody, CharacterBoundaries) {
  const std::vector<Case> cases = {
      // ド is 0x83 0x68: its "h" starts no scheme.
      {"\x83\x68ttp://a", "\x83\x68ttp://a"},
      {"\x83\x68http://a", "\x83\x68" + A("http://a")},
      // A lead byte takes a letter as its second byte.
      {"\x81http://a", "\x81http://a"},
      // A second byte in the half-width kana range is not widened.
      {"\x83\xb1\x83\xdf", "\x83\xb1\x83\xdf"},
      // A second byte "\" or "~" is part of the character.
      {"\x83\x5c\x83\x7e", "\x83\x5c\x83\x7e"},
      // A stray lead byte stands alone; what follows is treated on its own.
      {"\x81<\x9f\x3f\xe0\x7f", "\x81&lt;\x9f\x3f\xe0\x7f"},
      {"\xfc", "\xfc"},
      {"\x81 http://a", "\x81 " + A("http://a")},
      // Bytes that are no CP932 character are copied.
      {"\x80\xa0\xfd\xfe\xff", "\x80\xa0\xfd\xfe\xff"},
      // Character 26 is ordinary and does not end the input.
      {"a\x1a" "b", "a\x1a" "b"},
  };
  for (const Case& c : cases) ExpectBody(c.input + "\r\n", c.expected + "<br>\r\n");
}

TEST(ConvertBody, LineEnds) {
  const std::vector<Case> cases = {
      {"", ""},
      {"a", "a<br>\r\n"},
      {"a\r\n", "a<br>\r\n"},
      {"a\r\n\r\n", "a<br>\r\n<br>\r\n"},
      {"a\rb\r", "a<br>\r\nb<br>\r\n"},
      // A LF alone ends a line too, as Linux and today's Notepad write them.
      {"a\nb\n", "a<br>\r\nb<br>\r\n"},
      {"a\n\rb", "a<br>\r\n<br>\r\nb<br>\r\n"},
      {"\r\r\n\n", "<br>\r\n<br>\r\n<br>\r\n"},
      {"\n\n\r\n\r", "<br>\r\n<br>\r\n<br>\r\n<br>\r\n"},
      {"\x81\r\n\x81", "\x81<br>\r\n\x81<br>\r\n"},
      // A LF after a lead stands alone too: no second byte is a LF.
      {"\x81\n\x82\xA0\n\xB1\n", "\x81<br>\r\n\x82\xA0<br>\r\n\x83\x41<br>\r\n"},
      {"http://a\r\nnews:b", A("http://a") + "<br>\r\n" + A("news:b") + "<br>\r\n"},
      {"http://a\nnews:b\n<", A("http://a") + "<br>\r\n" + A("news:b") + "<br>\r\n&lt;<br>\r\n"},
      {"ftp\r://a", "ftp<br>\r\n://a<br>\r\n"},
      {"ftp\n://a", "ftp<br>\r\n://a<br>\r\n"},
  };
  for (const Case& c : cases) ExpectBody(c.input, c.expected);
}

// UTF-8 text: the same classes in their Unicode form, and its line ends.
TEST(ConvertBody, Utf8Text) {
  const std::vector<Case> cases = {
      {"a<b>&c 日本語\n", "a&lt;b&gt;&amp;c 日本語<br>\r\n"},
      {"see ftp://a/b?c=1&d=2. next", "see " + A("ftp://a/b?c=1&d=2.") + " next<br>\r\n"},
      {"ftp://aあ http://aｱ http://a\xC3(", A("ftp://a") + "あ " + A("http://a") + "ア " + A("http://a") + "\xC3(<br>\r\n"},
      {"ｈｔｔｐ://a HTTP://a", "ｈｔｔｐ://a HTTP://a<br>\r\n"},
      {"｡｢｣､･ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝﾞﾟ",
       "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜<br>\r\n"},
      // Neighbours of the kana block, and kana bytes that are no kana.
      {"ｚ～｟￠ﾠ", "ｚ～｟￠ﾠ<br>\r\n"},
      {"\xEF\xBD\xA0 \xEF\xBE\xA0 \xBD\xA1 \xEF\xEF\xBD\xA1 \xEF\xBD", "\xEF\xBD\xA0 \xEF\xBE\xA0 \xBD\xA1 \xEF。 \xEF\xBD<br>\r\n"},
      // A byte-order mark past the start is text; LF ends a line.
      {"a\xEF\xBB\xBF" "b\nc", "a\xEF\xBB\xBF" "b<br>\r\nc<br>\r\n"},
      {"a\nb\n", "a<br>\r\nb<br>\r\n"},
      {"a\n\rb", "a<br>\r\n<br>\r\nb<br>\r\n"},
      {"\r\r\n\n\n", "<br>\r\n<br>\r\n<br>\r\n<br>\r\n"},
      {"news:a\nb", A("news:a") + "<br>\r\nb<br>\r\n"},
      {"ftp\n://a", "ftp<br>\r\n://a<br>\r\n"},
  };
  for (const Case& c : cases) ExpectBody(c.input, c.expected, Encoding::kUtf8);
}

// UTF-8 text on its page in UTF-8 (--to utf-8): each bad place, a lead
// and the bytes after it that fit it or a byte alone, is U+FFFD and
// counted, as a browser shows it; a sequence cut by the text's end is one.
// Its own page copies them (above).
TEST(ConvertBody, Utf8TextOnAUtf8Page) {
  const std::string ffd = "\xEF\xBF\xBD";
  const struct {
    std::string input, expected;
    std::uint64_t replaced;
  } cases[] = {
      {"日本語 \xFF です<a>", "日本語 " + ffd + " です&lt;a&gt;<br>\r\n", 1},
      {"\xE3\x81x \xF0\x9F\x98 \xC3", ffd + "x " + ffd + " " + ffd + "<br>\r\n", 3},
      {"\x80\xBF\xC0\xAF\xE0\x80\xAF\xED\xA0\x80\xF4\x90\x80\x80\xF5", std::string() +
           ffd + ffd + ffd + ffd + ffd + ffd + ffd + ffd + ffd + ffd + ffd + ffd + ffd + ffd + ffd + "<br>\r\n", 15},
      {"ｶﾞｷﾞ \xEF\xBD\xA0 \xEF\xBE\xA0 \xEF\xBD", "カ゛キ゛ \xEF\xBD\xA0 \xEF\xBE\xA0 " + ffd + "<br>\r\n", 1},
      {"http://a\xFF" "b http://aあ", A("http://a") + ffd + "b " + A("http://a") + "あ<br>\r\n", 1},
      {"\xE3\x81\n\xE3\x81\x82\r\n😀", ffd + "<br>\r\nあ<br>\r\n😀<br>\r\n", 1},
  };
  PathGuard guard;
  for (scan::Path path : kPaths) {
    if (!scan::UsePath(path)) continue;
    for (const auto& s : kSetups) {
      for (const auto& c : cases) {
        std::uint64_t replaced = 0;
        EXPECT_EQ(Body(c.input, s, Encoding::kUtf8, true, &replaced), c.expected)
            << "path " << static_cast<int>(path) << ", piece " << s.piece << ", input: " << c.input;
        EXPECT_EQ(replaced, c.replaced) << "input: " << c.input;
      }
    }
  }
}

// EUC-JP text: escapes and addresses among ASCII only, its kana 8E A1-DF
// widened to the same full-width forms, its line ends those of UTF-8, and
// whatever is no character copied.
TEST(ConvertBody, EucJpText) {
  const std::vector<Case> cases = {
      {"a<b>&c \xC6\xFC\xCB\xDC\n", "a&lt;b&gt;&amp;c \xC6\xFC\xCB\xDC<br>\r\n"},  // 日本
      // ｱ ﾞ ﾟ ｡ ｦ become ア ゛ ゜ 。 ヲ.
      {"\x8E\xB1\x8E\xDE\x8E\xDF\x8E\xA1\x8E\xA6", "\xA5\xA2\xA1\xAB\xA1\xAC\xA1\xA3\xA5\xF2<br>\r\n"},
      // 8E before what is no kana code stays as it is.
      {"\x8E\xA0 \x8E\xE0 \x8E\x8E\xB1 \xA4\x8E\xB2 \x8E", "\x8E\xA0 \x8E\xE0 \x8E\xA5\xA2 \xA4\xA5\xA4 \x8E<br>\r\n"},
      // An address ends at the first byte above 0x7F, a broken pair included.
      {"http://a\xC6\xFC ftp://b\x8E\xB1 news:a\xA4 mailto:x\x8F",
       A("http://a") + "\xC6\xFC " + A("ftp://b") + "\xA5\xA2 " + A("news:a") + "\xA4 " + A("mailto:x") + "\x8F<br>\r\n"},
      {"\xA4\xA2http://x \x8Ehttp://y", "\xA4\xA2" + A("http://x") + " \x8E" + A("http://y") + "<br>\r\n"},
      {"a\nb\rc\r\nd\n\r", "a<br>\r\nb<br>\r\nc<br>\r\nd<br>\r\n<br>\r\n"},
  };
  for (const Case& c : cases) ExpectBody(c.input, c.expected, Encoding::kEucJp);
}

// A character that the smallest buffers cut just before the letters that
// the scan holds back for a scheme: the buffer is then full, and a decoder
// that waited for the rest of the character would wait for ever. On every
// page the body is that of one buffer of the default size.
TEST(ConvertBody, ACharacterCutBeforeHeldBackLettersAtTheSmallestBuffers) {
  const struct {
    Encoding encoding;
    const char* character;
  } cases[] = {
      {Encoding::kEucJp, "\x8F\xB0\xA1"}, {Encoding::kEucJp, "\xA4\xA2"}, {Encoding::kEucJp, "\x8F\xB0"},
      {Encoding::kUtf8, "\xF0\x9F\x98\x80"}, {Encoding::kUtf8, "\xE3\x81\x82"}, {Encoding::kUtf8, "\xEF\xBD"},
      {Encoding::kCp932, "\x82\xA0"},
  };
  for (const auto& c : cases) {
    for (const bool utf8_page : {false, true}) {
      for (std::size_t before = 0; before < 20; ++before) {
        const std::string input = std::string(before, 'x') + c.character + "abcdefnews:abcdefghij\n";
        const std::string expected = Body(input, kSetups[0], c.encoding, utf8_page);
        for (std::size_t buffer = InputFile::kMinBuffer; buffer < InputFile::kMinBuffer + 8; ++buffer) {
          EXPECT_EQ(Body(input, {1, buffer, OutputFile::kMinBuffer}, c.encoding, utf8_page), expected)
              << "buffer " << buffer << (utf8_page ? ", UTF-8 page" : "") << ", input: " << input;
        }
      }
    }
  }
}

TEST(ConvertBody, LongLinesAndAddressesCrossBuffers) {
  const std::string address = "http://example.jp/" + std::string(5000, 'a') + "?q=1&r=2";
  const std::string text = std::string(3000, 'x') + "\x82\xa0" + std::string(3000, '<');
  std::string expected_text = std::string(3000, 'x') + "\x82\xa0";
  for (int i = 0; i < 3000; ++i) expected_text += "&lt;";
  ExpectBody("x" + address + " " + text, "x" + A(address) + " " + expected_text + "<br>\r\n");
}

// Every byte value at every offset of a 64-byte block, after runs of lead
// bytes of every length: the paths must agree byte for byte.
TEST(ConvertBody, ScanPathsAgree) {
  if (!scan::PathAvailable(scan::Path::kAvx2)) GTEST_SKIP() << "no AVX2 here";
  PathGuard guard;
  std::string input;
  for (unsigned b = 0; b < 256; ++b) {
    for (unsigned run = 0; run < 4; ++run) {
      input.append(run, '\x81');
      input += static_cast<char>(b);
      input += "\xb1p:";
    }
    input.append(b % 61, 'x');
  }
  for (const char* tail : {"\x82\xa0", "ftp:", "http://x\x83\xb1 mailto:a&b", "\x9f\xe0\xfc\xa1"}) {
    for (int i = 0; i < 67; ++i) input += tail;
  }
  std::string by_path[2];
  for (scan::Path path : kPaths) {
    ASSERT_TRUE(scan::UsePath(path));
    by_path[static_cast<int>(path)] = Body(input, kSetups[0]);
  }
  EXPECT_EQ(by_path[0], by_path[1]);
}

// The same for EUC-JP: every byte after 8E and before a kana code, at every
// offset of a block.
TEST(ConvertBody, EucJpScanPathsAgree) {
  if (!scan::PathAvailable(scan::Path::kAvx2)) GTEST_SKIP() << "no AVX2 here";
  PathGuard guard;
  std::string input;
  for (unsigned b = 0; b < 256; ++b) {
    input += "\x8E";
    input += static_cast<char>(b);
    input += static_cast<char>(b);
    input += "\x8E\xB1p:\r";
    input.append(b % 61, 'x');
  }
  for (const char* tail : {"\xA4\xA2", "ftp:", "http://x\x8E\xB1 mailto:a&b", "\r\n\n"}) {
    for (int i = 0; i < 67; ++i) input += tail;
  }
  std::string by_path[2];
  for (scan::Path path : kPaths) {
    ASSERT_TRUE(scan::UsePath(path));
    by_path[static_cast<int>(path)] = Body(input, kSetups[0], Encoding::kEucJp);
  }
  EXPECT_EQ(by_path[0], by_path[1]);
}

}  // namespace
}  // namespace marbrook
