#include "conversion_checks.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "buffers.h"
#include "byte_doubles.h"
#include "document.h"
#include "encoding.h"
#include "marbrook/build_info.h"
#include "marbrook/engine.h"
#include "pieces.h"
#include "reference_converter.h"
#include "scan/scan.h"
#include "tables/jis0208.h"
#include "utf8.h"

namespace marbrook::fuzz {
namespace {

using support::MemorySource;
using support::StringSink;

// Enough to see what broke; a broken rule tends to break every line.
constexpr std::size_t kMaxProblems = 10;

// Gives the text in pieces of 1 to 17 bytes, in an order fixed by the seed,
// so that a failing input fails the same way every time it is run.
class VaryingSource : public ByteSource {
 public:
  // Keeps only a view, so the bytes behind `text` must outlive the source.
  VaryingSource(std::string_view text, std::uint64_t seed) : text_(text), state_(seed) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    // Steps a linear congruential generator that wraps modulo 2^64. The piece size is taken from
    // its high bits because the low bits of such a generator repeat after short periods.
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    const std::size_t piece = 1 + (state_ >> 33) % 17;
    // The smallest of the three wins, so the caller's buffer is never overrun. Once the text is
    // used up n is 0, which tells the reader that the input has ended.
    const std::size_t n = std::min({size, piece, text_.size()});
    std::memcpy(buffer, text_.data(), n);
    text_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view text_;
  std::uint64_t state_;
};

// Mixes in each byte by xor and a multiplication that wraps modulo 2^64. It only has to spread the
// test sizes and give the same value on each run.
std::uint64_t Hash(std::string_view s) {
  std::uint64_t h = 14695981039346656037u;
  // Without the cast, a byte of 0x80 or more would be sign-extended where char is signed, and the
  // hash would differ between platforms.
  for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211u;
  return h;
}

// As an input that cannot be read twice: its encoding decided first.
std::string Convert(ByteSource& source, std::size_t in_buffer, std::size_t out_buffer) {
  StringSink sink;
  OutputFile out(sink, out_buffer);
  ConvertDocument(source, out, kTitle, in_buffer);
  // A member is not moved by a plain return, so the move is spelled out to avoid copying the page.
  return std::move(sink.text);
}

// Serves the decision from memory by offset. Reads at or past the end give 0 bytes, and a read
// that crosses the end is cut short.
Encoding DecideInMemory(std::string_view input) {
  return DecideEncoding([input](std::uint64_t offset, char* buffer, std::size_t size) {
           // The braces give 0 the type std::size_t, since both returns of the lambda must have
           // the same type.
           if (offset >= input.size()) return std::size_t{0};
           const std::size_t n = std::min<std::size_t>(size, input.size() - offset);
           std::memcpy(buffer, input.data() + offset, n);
           return n;
         }).value();
}

// Turns the reference's answer into the engine's type so that the two can be compared. CP932 is
// the default here and in ReferenceEncoding, which maps the other way.
Encoding EngineEncoding(reference::PageEncoding encoding) {
  switch (encoding) {
    case reference::PageEncoding::kUtf8:
      return Encoding::kUtf8;
    case reference::PageEncoding::kEucJp:
      return Encoding::kEucJp;
    case reference::PageEncoding::kIso2022Jp:
      return Encoding::kIso2022Jp;
    default:
      return Encoding::kCp932;
  }
}

reference::PageEncoding ReferenceEncoding(Encoding encoding) {
  switch (encoding) {
    case Encoding::kUtf8:
      return reference::PageEncoding::kUtf8;
    case Encoding::kEucJp:
      return reference::PageEncoding::kEucJp;
    case Encoding::kIso2022Jp:
      return reference::PageEncoding::kIso2022Jp;
    default:
      return reference::PageEncoding::kCp932;
  }
}

// A code point in UTF-8, written here rather than taken from the engine,
// which the decoders below check.
void AppendUtf8(std::string& text, char32_t c) {
  static constexpr unsigned kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
  char units[4];
  const std::size_t n = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  for (std::size_t k = n - 1; k > 0; --k, c >>= 6) units[k] = static_cast<char>(0x80 | (c & 0x3F));
  units[0] = static_cast<char>(kLead[n] | c);
  text.append(units, n);
}

// What a browser reads of an ISO-2022-JP page, as UTF-8: the decoder of the
// WHATWG Encoding Standard, step by step as it is written there, with
// U+FFFD for each error. Only this tells whether bytes that the program
// wrote as characters of one set are read as markup of another.
std::string DecodeIso2022Jp(std::string_view bytes) {
  enum State { kAscii, kRoman, kKatakana, kLeadByte, kTrailByte, kEscapeStart, kEscape };
  State state = kAscii, output_state = kAscii;
  unsigned lead = 0;
  bool output = false;
  std::string text;
  const auto put = [&text](char32_t c) { AppendUtf8(text, c); };
  constexpr char32_t kError = 0xFFFD;
  // A byte "restored to the queue" is read again: the index stays.
  for (std::size_t i = 0; i <= bytes.size();) {
    const bool end = i == bytes.size();
    const unsigned b = end ? 0 : static_cast<unsigned char>(bytes[i]);
    switch (state) {
      case kAscii:
      case kRoman:
      case kKatakana:
      case kLeadByte:
        if (end) return text;
        ++i;
        if (b == 0x1B) {
          state = kEscapeStart;
        } else if (state == kLeadByte) {
          output = false;
          if (b >= 0x21 && b <= 0x7E) {
            lead = b;
            state = kTrailByte;
          } else {
            put(kError);
          }
        } else if (state == kKatakana) {
          output = false;
          put(b >= 0x21 && b <= 0x5F ? 0xFF61 - 0x21 + b : kError);
        } else {
          output = false;
          if (b > 0x7F || b == 0x0E || b == 0x0F) {
            put(kError);
          } else if (state == kRoman && b == 0x5C) {
            put(0xA5);
          } else if (state == kRoman && b == 0x7E) {
            put(0x203E);
          } else {
            put(b);
          }
        }
        break;
      case kTrailByte:
        if (end) {
          state = kLeadByte;
          put(kError);
          break;
        }
        ++i;
        if (b == 0x1B) {
          state = kEscapeStart;
          put(kError);
        } else if (b >= 0x21 && b <= 0x7E) {
          state = kLeadByte;
          const char32_t code = tables::kJis0208[(lead - 0x21) * 94 + b - 0x21];
          put(code != 0 ? code : kError);
        } else {
          state = kLeadByte;
          put(kError);
        }
        break;
      case kEscapeStart:
        if (!end && (b == 0x24 || b == 0x28)) {
          lead = b;
          state = kEscape;
          ++i;
          break;
        }
        output = false;
        state = output_state;
        put(kError);
        break;
      case kEscape: {
        const unsigned leading = lead;
        lead = 0;
        State next = kEscape;
        if (leading == 0x28 && b == 0x42) next = kAscii;
        if (leading == 0x28 && b == 0x4A) next = kRoman;
        if (leading == 0x28 && b == 0x49) next = kKatakana;
        if (leading == 0x24 && (b == 0x40 || b == 0x42)) next = kLeadByte;
        if (!end && next != kEscape) {
          ++i;
          state = output_state = next;
          if (output) put(kError);
          output = true;
          break;
        }
        // The leading byte and this one are read again.
        --i;
        output = false;
        state = output_state;
        put(kError);
        break;
      }
    }
  }
  return text;
}

// Bytes as C-style text, so that a report shows CR, stray leads and the like.
std::string Printable(std::string_view s) {
  std::string out;
  for (char ch : s) {
    const auto b = static_cast<unsigned char>(ch);
    // The backslash is written in hex too, so that a "\x0D" in a report can only mean the byte
    // itself.
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      out += ch;
    } else {
      // Room for the backslash, the x, two digits and the terminating null.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
  return out;
}

// Up to 24 bytes either side of `at`, with "|" marking it.
std::string Around(std::string_view s, std::size_t at) {
  // The comparison keeps the unsigned subtraction from wrapping when `at` is less than 24.
  const std::size_t from = at > 24 ? at - 24 : 0;
  std::string text = "\"";
  text += Printable(s.substr(from, at - from));
  text += "|";
  text += Printable(s.substr(at, 24));
  return text + "\"";
}

// Empty when equal; else where the two first differ, with what surrounds it.
std::string Difference(std::string_view what, std::string_view got, std::string_view expected) {
  if (got == expected) return {};
  // With both ends given, mismatch stops at the shorter text. If one is a prefix of the other, the
  // difference is placed where the shorter ends: "abc" against "abcd" differs at byte 3.
  const auto [g, e] = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
  const auto at = static_cast<std::size_t>(g - got.begin());
  return std::string(what) + " differs at byte " + std::to_string(at) + ": " + Around(got, at) +
         " where expected " + Around(expected, at);
}

class Report {
 public:
  explicit Report(std::vector<std::string>& problems) : problems_(problems) {}
  void Add(std::string problem) {
    // Empty problems are dropped, so a result of Difference can be passed in untested. The limit
    // counts what the vector already held when the Report was made.
    if (problems_.size() < kMaxProblems && !problem.empty()) problems_.push_back(std::move(problem));
  }
  void Add(std::size_t line, std::string_view text, const std::string& problem) {
    Add("line " + std::to_string(line) + " " + Around(text, 0) + ": " + problem);
  }

 private:
  std::vector<std::string>& problems_;
};

void CheckTarget(std::string_view target, std::size_t line, Report& report) {
  bool scheme = false;
  // The comparison is exact, so a scheme in capitals is reported as none.
  for (std::string_view s : {"http://", "ftp://", "file://", "news:", "mailto:"}) scheme = scheme || target.starts_with(s);
  if (!scheme) report.Add(line, target, "an anchor's target starts with no scheme");
  for (char ch : target) {
    const auto b = static_cast<unsigned char>(ch);
    // A blank ends an address just as a control character does.
    if (b == '"' || b == '<' || b == '>' || b <= 0x20 || b == 0x7F || b >= 0x80) {
      report.Add(line, target, "an anchor's target holds the byte " + Printable(std::string_view(&ch, 1)));
      // One report a target is enough; the rest of it is not searched.
      return;
    }
  }
}

// `references`: whether "&#N;" may stand for a character.
void CheckBodyLine(std::string_view text, std::size_t line, Report& report, bool references = false) {
  constexpr std::string_view kOpen = "<a href=\"";
  // Each body line must end in the tag, an empty one being just "<br>". The tag is then cut off so
  // that its \"<\" is not taken for an anchor's.
  if (!text.ends_with("<br>")) return report.Add(line, text, "does not end in <br>");
  text.remove_suffix(4);
  for (std::size_t i = 0; i < text.size();) {
    const std::string_view rest = text.substr(i);
    if (rest[0] == '&') {
      // n is the length of the escape found, and 0 when the "&" begins none of the permitted ones.
      std::size_t n = rest.starts_with("&lt;") || rest.starts_with("&gt;") ? 4 : rest.starts_with("&amp;") ? 5 : 0;
      if (references && rest.starts_with("&#")) {
        const std::size_t digits = rest.find_first_not_of("0123456789", 2);
        // `digits` is the index of the first byte after the digits, so one to seven digits pass.
        // In "&#12354;" it is 7, where the ";" stands, and n becomes 8.
        if (digits != std::string_view::npos && digits > 2 && digits < 10 && rest[digits] == ';') n = digits + 1;
      }
      if (n == 0) report.Add(line, rest, "an \"&\" that begins no escape");
      // Moves at least one byte even when no escape was found; with n at 0 the loop would never
      // end.
      i += std::max<std::size_t>(n, 1);
    } else if (rest[0] == '>') {
      report.Add(line, rest, "a \">\" outside an anchor");
      ++i;
    } else if (rest[0] == '<') {
      // Finds the quote that closes the href. npos stands for both a wrong opening and a missing
      // quote, and either is reported below.
      const std::size_t quote = rest.starts_with(kOpen) ? rest.find('"', kOpen.size()) : std::string_view::npos;
      const std::string_view target =
          quote == std::string_view::npos ? std::string_view() : rest.substr(kOpen.size(), quote - kOpen.size());
      // The href leads to the address and the text shows it: an "&" that
      // would begin a reference in either is "&amp;", and "&amp;" is only
      // that.
      std::string address(target);
      // Undoes exactly one level of escaping. Erasing four bytes leaves the "&", and the search
      // resumes after it, so "&amp;amp;" becomes "&amp;" and not "&".
      for (std::size_t at = address.find("&amp;"); at != std::string::npos; at = address.find("&amp;", at + 1)) {
        address.erase(at + 1, 4);
      }
      const std::string closing = "\">" + reference::LinkText(address) + "</a>";
      // The address is escaped afresh in both forms, for the href and for the shown text, and the
      // page must match byte for byte. An anchor that escapes too little or too much therefore
      // fails.
      if (quote == std::string_view::npos || target != reference::LinkText(address, true) ||
          !rest.substr(quote).starts_with(closing)) {
        report.Add(line, rest, "a \"<\" that begins no anchor of the form <a href=\"T\">T</a>");
        // Only the "<" is passed over, so what follows it is still checked.
        ++i;
        continue;
      }
      CheckTarget(target, line, report);
      i += quote + closing.size();
    } else {
      ++i;
    }
  }
}

// The text of a page's <title>, as a browser reads it: text alone, so that
// the title ends where the page ends it and holds no markup. No "<" or ">",
// an "&" only as an escape or a decimal reference, and no control character,
// which could end a line of the page.
void CheckTitleText(std::string_view text, Report& report) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '<' || b == '>') return report.Add(4, text.substr(i), "a title that holds markup");
    if (b < 0x20 || b == 0x7F) return report.Add(4, text.substr(i), "a title that holds a control character");
    if (b != '&') continue;
    const std::string_view rest = text.substr(i);
    std::size_t n = rest.starts_with("&lt;") || rest.starts_with("&gt;") ? 4 : rest.starts_with("&amp;") ? 5 : 0;
    if (rest.starts_with("&#")) {
      const std::size_t digits = rest.find_first_not_of("0123456789", 2);
      if (digits != std::string_view::npos && digits > 2 && digits < 10 && rest[digits] == ';') n = digits + 1;
    }
    if (n == 0) return report.Add(4, rest, "an \"&\" of a title that begins no escape");
  }
}

// Whether every character of an ISO-2022-JP input is one that its set has,
// so that nothing of its page may read as U+FFFD.
bool IsCleanIso2022Jp(std::string_view input) {
  for (const auto& line : reference::SplitIso2022JpLines(input)) {
    for (const reference::Iso2022JpCharacter& c : line) {
      if (c.set == reference::Iso2022JpSet::kNone || c.set == reference::Iso2022JpSet::kLost) return false;
      // Only the two-byte sets need the table: a pair can be well formed and still name an empty
      // cell, which a browser would show as U+FFFD.
      if ((c.set == reference::Iso2022JpSet::kJis1978 || c.set == reference::Iso2022JpSet::kJis1983) &&
          tables::kJis0208[(static_cast<unsigned char>(c.bytes[0]) - 0x21) * 94 +
                           static_cast<unsigned char>(c.bytes[1]) - 0x21] == 0) {
        return false;
      }
    }
  }
  return true;
}

// `encoding`: the page's; `text`: the input's, by whose rule its lines end.
std::vector<std::string> CheckDocumentIn(std::string_view input, std::string_view document,
                                         reference::PageEncoding encoding, reference::PageEncoding text) {
  std::vector<std::string> problems;
  Report report(problems);

  // A UTF-8 page, and only that, begins with the byte-order mark.
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  const bool utf8 = encoding == reference::PageEncoding::kUtf8;
  if (document.starts_with(kBom) != utf8) {
    report.Add(utf8 ? "the page of a UTF-8 input does not begin with the byte-order mark"
                    : "the page of a CP932 input begins with the byte-order mark");
    return problems;
  }
  if (utf8) {
    document.remove_prefix(kBom.size());
    if (text == reference::PageEncoding::kUtf8 && input.starts_with(kBom)) input.remove_prefix(kBom.size());
  }

  // An ISO-2022-JP page is held to its promises as a browser reads it.
  const bool iso2022jp = encoding == reference::PageEncoding::kIso2022Jp;
  const std::string decoded = iso2022jp ? DecodeIso2022Jp(document) : std::string();
  const std::string_view bytes = document;
  if (iso2022jp) {
    document = decoded;
    if (IsCleanIso2022Jp(input) && decoded.find("\xEF\xBF\xBD") != std::string::npos) {
      report.Add("a browser reads U+FFFD in the page of a well-formed input: " +
                 Around(decoded, decoded.find("\xEF\xBF\xBD")));
    }
  }

  std::vector<std::string_view> lines;
  std::string_view rest = document;
  for (std::size_t end; (end = rest.find("\r\n")) != std::string_view::npos; rest.remove_prefix(end + 2)) {
    lines.push_back(rest.substr(0, end));
  }
  if (!rest.empty()) report.Add("the document does not end in CR LF: " + Around(rest, 0));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find('\r') != std::string_view::npos) report.Add(i + 1, lines[i], "holds a CR that ends no line");
  }

  const std::size_t n = reference::SplitLines(input).size();
  if (lines.size() != n + 8) {
    report.Add("the document has " + std::to_string(lines.size()) + " lines for an input of " + std::to_string(n) +
               " lines, not " + std::to_string(n + 8));
    return problems;
  }
  const std::string generated = std::string("<!-- Generated by ") + build::kTitle + " -->";
  const std::string_view head[] = {"<html>", generated,
                                   encoding == reference::PageEncoding::kEucJp       ? "<head><meta charset=\"EUC-JP\">"
                                   : encoding == reference::PageEncoding::kIso2022Jp ? "<head><meta charset=\"ISO-2022-JP\">"
                                                                                     : "<head>",
                                   "", "</head>", "<body>"};
  for (std::size_t i = 0; i < 6; ++i) {
    if (i != 3 && lines[i] != head[i]) report.Add(i + 1, lines[i], "is not \"" + std::string(head[i]) + "\"");
  }
  if (!lines[3].starts_with("<title>") || !lines[3].ends_with("</title>")) {
    report.Add(4, lines[3], "is not <title>...</title>");
  } else {
    CheckTitleText(lines[3].substr(7, lines[3].size() - 15), report);
  }
  if (lines[n + 6] != "</body>") report.Add(n + 7, lines[n + 6], "is not \"</body>\"");
  if (lines[n + 7] != "</html>") report.Add(n + 8, lines[n + 7], "is not \"</html>\"");
  for (std::size_t i = 6; i < n + 6; ++i) CheckBodyLine(lines[i], i + 1, report, iso2022jp);
  if (iso2022jp) {
    // Each line reads the same on its own, so that a page cut at any line
    // (a large file's pieces) reads as a whole.
    std::size_t i = 0;
    for (std::string_view raw = bytes; !raw.empty() && i < lines.size(); ++i) {
      const std::size_t end = raw.find("\r\n");
      if (end == std::string_view::npos) break;
      if (DecodeIso2022Jp(raw.substr(0, end)) != lines[i]) {
        report.Add(i + 1, raw.substr(0, end), "reads otherwise on its own than after the lines before it");
      }
      raw.remove_prefix(end + 2);
    }
  }
  return problems;
}

}  // namespace

// For a page in the encoding of its input, as the reference decides it; one answer serves for both
// roles.
std::vector<std::string> CheckDocument(std::string_view input, std::string_view document) {
  return CheckDocumentIn(input, document, reference::Decide(input), reference::Decide(input));
}

std::vector<std::string> CheckPageName(std::string_view input) {
  const std::string name(input.substr(0, std::min<std::size_t>(input.find_first_of("\r\n"), 64)));
  std::vector<std::string> problems;
  Report report(problems);
  const std::size_t slash = name.rfind('/');
  const std::size_t folder = slash == std::string::npos ? 0 : slash + 1;
  const std::string page = HtmlFileName(name);
  if (!page.starts_with(std::string_view(name).substr(0, folder)) || page.find('/', folder) != std::string::npos ||
      !page.ends_with(".html")) {
    report.Add("the page " + Around(page, 0) + " of " + Around(name, 0) + " is not a page in the file's folder");
  }
  // Only the last extension goes: names that differ before it keep a page
  // each, as those with dates and versions in them do.
  if (folder < name.size() && HtmlFileName(name + ".txt") != name + ".html") {
    report.Add("the page of " + Around(name + ".txt", 0) + " is " + Around(HtmlFileName(name + ".txt"), 0) +
               ", not the name before its last extension");
  }
  return problems;
}

std::vector<std::string> CheckTitle(std::string_view input) {
  const std::string_view title = input.substr(0, 64);
  std::vector<std::string> problems;
  Report report(problems);
  bool ascii = true;
  for (const char c : title) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  constexpr std::string_view kText = "a";
  const struct {
    Encoding encoding;
    bool utf8_page;
    reference::PageEncoding page;
    const char* name;
  } pages[] = {
      {Encoding::kCp932, false, reference::PageEncoding::kCp932, "CP932"},
      {Encoding::kEucJp, false, reference::PageEncoding::kEucJp, "EUC-JP"},
      {Encoding::kIso2022Jp, false, reference::PageEncoding::kIso2022Jp, "ISO-2022-JP"},
      {Encoding::kCp932, true, reference::PageEncoding::kUtf8, "UTF-8"},
  };
  for (const auto& p : pages) {
    const std::string page = ConvertText(kText, title, p.encoding, p.utf8_page);
    for (const std::string& problem : CheckDocumentIn(kText, page, p.page, reference::PageEncoding::kCp932)) {
      report.Add(std::string("the title on a ") + p.name + " page, " + problem);
    }
    // ASCII is the same bytes in every encoding: the page is the reference's.
    if (ascii) {
      report.Add(Difference(std::string("the title on a ") + p.name + " page, against the reference converter",
                            page, reference::ConvertDocument(kText, title, p.page)));
    }
  }
  return problems;
}

namespace {

std::vector<std::string> CheckOnePath(std::string_view input) {
  // Runs on whichever scan path the caller has selected. The buffered runs below are compared with
  // this page, and so is the reference's.
  const std::string whole = ConvertText(input, kTitle);

  std::vector<std::string> problems = CheckDocument(input, whole);
  Report report(problems);

  // One byte a read with the smallest buffers puts a boundary between every two bytes of the
  // input.
  MemorySource bytes(input, 1);
  report.Add(Difference("byte by byte through the smallest buffers, the output",
                        Convert(bytes, InputFile::kMinBuffer, OutputFile::kMinBuffer), whole));

  const std::uint64_t seed = Hash(input);
  VaryingSource varying(input, seed);
  // Adds 0 to 56 bytes to the smallest input buffer and 0 to 60 to the output buffer, so that
  // boundaries fall in different places for different inputs.
  const std::size_t in_buffer = InputFile::kMinBuffer + seed % 57;
  const std::size_t out_buffer = OutputFile::kMinBuffer + (seed >> 8) % 61;
  report.Add(Difference("in pieces of 1 to 17 bytes through buffers of " + std::to_string(in_buffer) + " and " +
                            std::to_string(out_buffer) + " bytes, the output",
                        Convert(varying, in_buffer, out_buffer), whole));

  report.Add(Difference("against the reference converter, the output", whole,
                        reference::ConvertDocument(input, kTitle)));
  return problems;
}

// Whether `input` begins with a UTF-16 mark, and which.
std::optional<Encoding> Utf16Marked(std::string_view input) {
  for (const Encoding e : {Encoding::kUtf16Le, Encoding::kUtf16Be}) {
    if (input.starts_with(Describe(e).mark)) return e;
  }
  return std::nullopt;
}

// UTF-16 past its mark, decoded as the WHATWG Encoding Standard's shared
// UTF-16 decoder is written, step by step, with U+FFFD for each error.
std::string DecodeUtf16(std::string_view bytes, bool big_endian) {
  std::string text;
  const auto put = [&text](char32_t c) { AppendUtf8(text, c); };
  char32_t lead_surrogate = 0;
  std::size_t k = 0;
  for (; k + 1 < bytes.size(); k += 2) {
    const char32_t first = static_cast<unsigned char>(bytes[k]), second = static_cast<unsigned char>(bytes[k + 1]);
    const char32_t unit = big_endian ? first << 8 | second : second << 8 | first;
    if (lead_surrogate != 0) {
      const char32_t lead = lead_surrogate;
      lead_surrogate = 0;
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        put(0x10000 + ((lead - 0xD800) << 10) + (unit - 0xDC00));
        continue;
      }
      put(0xFFFD);  // and the unit is read again, as below
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      lead_surrogate = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      put(0xFFFD);
    } else {
      put(unit);
    }
  }
  // One error for a lead byte or a lead surrogate left at the end.
  if (k < bytes.size() || lead_surrogate != 0) put(0xFFFD);
  return text;
}

// The UTF-8 text, after UTF-8's mark, of UTF-16 `input` with its mark.
std::string Utf8TextOf(std::string_view input, Encoding marked) {
  return std::string(Describe(Encoding::kUtf8).mark) +
         DecodeUtf16(input.substr(Describe(marked).mark.size()), marked == Encoding::kUtf16Be);
}

// UTF-16 is converted as the UTF-8 text it decodes to, mark and all: the
// same page, which must keep that text's promises.
std::vector<std::string> CheckUtf16(std::string_view input, Encoding marked) {
  const std::string utf8 = Utf8TextOf(input, marked);
  std::vector<std::string> problems = CheckConversion(utf8);
  Report report(problems);
  if (const Encoding decided = DecideInMemory(input); decided != marked) {
    report.Add("the input is decided " + std::string(Describe(decided).name) + ", its mark says " +
               std::string(Describe(marked).name));
  }
  const std::string expected = ConvertText(utf8, kTitle);
  report.Add(Difference("UTF-16 whole, against its UTF-8 text's page", ConvertText(input, kTitle), expected));
  MemorySource bytes(input, 1);
  report.Add(Difference("UTF-16 byte by byte through the smallest buffers, against its UTF-8 text's page",
                        Convert(bytes, InputFile::kMinBuffer, OutputFile::kMinBuffer), expected));
  const std::uint64_t seed = Hash(input);
  VaryingSource varying(input, seed);
  report.Add(Difference("UTF-16 in pieces of 1 to 17 bytes, against its UTF-8 text's page",
                        Convert(varying, InputFile::kMinBuffer + seed % 57, OutputFile::kMinBuffer + (seed >> 8) % 61),
                        expected));
  return problems;
}

}  // namespace

// Every scan path that the processor has is held to the same promises, and
// the choice of encoding to the reference's.
std::vector<std::string> CheckConversion(std::string_view input) {
  if (const std::optional<Encoding> marked = Utf16Marked(input)) return CheckUtf16(input, *marked);
  std::vector<std::string> problems;
  const Encoding decided = DecideInMemory(input);
  const Encoding expected = EngineEncoding(reference::Decide(input));
  if (decided != expected) {
    problems.push_back("the input is decided " + std::string(Describe(decided).name) + ", the reference says " +
                       std::string(Describe(expected).name));
  }
  for (const auto& [path, name] : {std::pair{scan::Path::kPortable, "portable"}, std::pair{scan::Path::kAvx2, "AVX2"}}) {
    if (!scan::UsePath(path)) continue;
    for (std::string& problem : CheckOnePath(input)) {
      if (problems.size() < kMaxProblems) problems.push_back(std::string(name) + " scan: " + problem);
    }
  }
  if (!scan::UsePath(scan::Path::kAvx2)) scan::UsePath(scan::Path::kPortable);
  return problems;
}

std::string CheckConversionInPieces(std::string_view input) {
  // UTF-16 is read as one stream, never in pieces: its UTF-8 text is
  // checked in its place.
  if (const std::optional<Encoding> marked = Utf16Marked(input)) {
    return CheckConversionInPieces(Utf8TextOf(input, *marked));
  }
  const std::string expected = reference::ConvertDocument(input, kTitle);
  const Encoding encoding = EngineEncoding(reference::Decide(input));
  if (input.starts_with(Describe(encoding).mark)) input.remove_prefix(Describe(encoding).mark.size());
  const std::size_t body_start = expected.find("<body>\r\n") + 8;
  const std::size_t body_end = expected.rfind("</body>\r\n");
  const std::uint64_t seed = Hash(input);
  const std::size_t piece = 2 + (seed >> 16) % 40;
  MemorySource source(input, 1 + (seed >> 24) % 9);
  StringSink sink;
  ConvertBodyInPieces(source, sink, piece, PlanFor(encoding));
  return Difference("in pieces of " + std::to_string(piece) + " bytes, the body", sink.text,
                    std::string_view(expected).substr(body_start, body_end - body_start));
}

std::vector<std::string> CheckConversionAs(std::string_view input, Encoding encoding) {
  std::vector<std::string> problems;
  Report report(problems);
  const std::string expected = reference::ConvertDocument(input, kTitle, ReferenceEncoding(encoding));
  const std::size_t body_start = expected.find("<body>\r\n") + 8;
  const std::string_view expected_body =
      std::string_view(expected).substr(body_start, expected.rfind("</body>\r\n") - body_start);
  const std::uint64_t seed = Hash(input);
  for (const auto& [path, name] : {std::pair{scan::Path::kPortable, "portable"}, std::pair{scan::Path::kAvx2, "AVX2"}}) {
    if (!scan::UsePath(path)) continue;
    const std::string scan = std::string(name) + " scan: ";
    const std::string page = ConvertText(input, kTitle, encoding);
    report.Add(Difference(scan + "against the reference converter, the page", page, expected));
    if (path == scan::Path::kPortable) {
      for (std::string& problem : CheckDocumentIn(input, page, ReferenceEncoding(encoding), ReferenceEncoding(encoding))) {
        report.Add(std::move(problem));
      }
    }
    VaryingSource varying(input, seed);
    StringSink body;
    {
      InputFile in(varying, InputFile::kMinBuffer + seed % 57);
      OutputFile out(body, OutputFile::kMinBuffer + (seed >> 8) % 61);
      PlanFor(encoding).body(out, in);
      out.Flush();
    }
    report.Add(Difference(scan + "in pieces of 1 to 17 bytes through small buffers, the body", body.text, expected_body));
    const std::size_t piece = 2 + (seed >> 16) % 40;
    MemorySource source(input, 1 + (seed >> 24) % 9);
    StringSink pieces;
    ConvertBodyInPieces(source, pieces, piece, PlanFor(encoding));
    report.Add(Difference(scan + "in pieces of " + std::to_string(piece) + " bytes, the body", pieces.text, expected_body));
  }
  if (!scan::UsePath(scan::Path::kAvx2)) scan::UsePath(scan::Path::kPortable);
  return problems;
}

std::vector<std::string> CheckUtf8Page(std::string_view input, Encoding encoding) {
  std::vector<std::string> problems;
  Report report(problems);
  scan::UsePath(scan::Path::kPortable);
  const std::string expected = ConvertText(input, kTitle, encoding, true);
  const std::size_t body_start = expected.find("<body>\r\n") + 8;
  const std::string_view expected_body =
      std::string_view(expected).substr(body_start, expected.rfind("</body>\r\n") - body_start);
  for (std::string& problem :
       CheckDocumentIn(input, expected, reference::PageEncoding::kUtf8, ReferenceEncoding(encoding))) {
    report.Add("the UTF-8 page: " + problem);
  }
  // Every byte of the text decodes, or becomes U+FFFD.
  for (std::string_view rest = expected_body; !rest.empty();) {
    const Utf8Sequence s = DecodeUtf8(rest);
    if (s.length == 0) {
      report.Add("the UTF-8 page's body holds a byte that is no UTF-8: " + Around(rest, 0));
      break;
    }
    rest.remove_prefix(s.length);
  }
  const std::uint64_t seed = Hash(input);
  // The body is the text's past its mark, which UTF-8 has.
  const std::string_view mark = Describe(encoding).mark;
  const std::string_view text = input.starts_with(mark) ? input.substr(mark.size()) : input;
  for (const auto& [path, name] : {std::pair{scan::Path::kPortable, "portable"}, std::pair{scan::Path::kAvx2, "AVX2"}}) {
    if (!scan::UsePath(path)) continue;
    const std::string scan = std::string(name) + " scan, UTF-8 page: ";
    report.Add(Difference(scan + "against the portable scan's, the page", ConvertText(input, kTitle, encoding, true),
                          expected));
    VaryingSource varying(text, seed);
    StringSink body;
    {
      InputFile in(varying, InputFile::kMinBuffer + seed % 57);
      OutputFile out(body, OutputFile::kMinBuffer + (seed >> 8) % 61);
      PlanFor(encoding, scan::Page::kUtf8).body(out, in);
      out.Flush();
    }
    report.Add(Difference(scan + "in pieces of 1 to 17 bytes through small buffers, the body", body.text, expected_body));
    const std::size_t piece = 2 + (seed >> 16) % 40;
    MemorySource source(text, 1 + (seed >> 24) % 9);
    StringSink pieces;
    ConvertBodyInPieces(source, pieces, piece, PlanFor(encoding, scan::Page::kUtf8));
    report.Add(Difference(scan + "in pieces of " + std::to_string(piece) + " bytes, the body", pieces.text, expected_body));
  }
  if (!scan::UsePath(scan::Path::kAvx2)) scan::UsePath(scan::Path::kPortable);
  return problems;
}

}  // namespace marbrook::fuzz
