#include "reference_converter.h"

#include <array>
#include <cctype>
#include <optional>
#include <span>
#include <stdexcept>

#include "html_references.h"
#include "jis0208.h"
#include "jis0212.h"
#include "marbrook/build_info.h"
#include "sjis_text.h"

namespace marbrook::reference {
namespace {

bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsTrail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// The classes by code: the same numbers in code page 932 and in Unicode.
bool IsUrlChar(std::int32_t c) { return c > 32 && c <= 126 && c != 34 && c != 60 && c != 62; }
bool IsHalfKana(std::int16_t c) { return c >= 161 && c <= 223; }
bool IsHalfKanaUnicode(std::int32_t c) { return c >= 0xFF61 && c <= 0xFF9F; }

constexpr std::string_view kSchemes[] = {"http://", "ftp://", "file://", "news:", "mailto:"};

// Takes as many leading characters as the scheme is long and compares them
// with it, character by character.
template <typename Char>
bool IsUrlScheme(std::span<const Char> text) {
  for (std::string_view scheme : kSchemes) {
    if (text.size() < scheme.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < scheme.size() && same; ++i) same = text[i].code == scheme[i];
    if (same) return true;
  }
  return false;
}

// Whether a browser reads a reference at `after`, just past an "&", tried
// name by name.
bool ReadAsReference(std::string_view after, bool in_attribute) {
  const auto digit = [&](std::size_t i, bool hex) {
    if (i >= after.size()) return false;
    const char c = after[i];
    return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
  };
  if (after.starts_with("#x") || after.starts_with("#X")) return digit(2, true);
  if (after.starts_with('#')) return digit(1, false);
  for (std::string_view name : tables::kReferenceNames) {
    if (after.starts_with(std::string(name) + ';')) return true;
  }
  // The longest name that matches is the one read; a value reads it only
  // where no letter, digit or "=" follows.
  std::string_view longest;
  for (std::string_view name : tables::kLegacyReferenceNames) {
    if (after.starts_with(name) && name.size() > longest.size()) longest = name;
  }
  if (longest.empty()) return false;
  if (!in_attribute || after.size() == longest.size()) return true;
  const char next = after[longest.size()];
  return !(std::isalnum(static_cast<unsigned char>(next)) || next == '=');
}

}  // namespace

std::string LinkText(std::string_view address, bool in_attribute) {
  std::string text;
  for (std::size_t i = 0; i < address.size(); ++i) {
    text += address[i] == '&' && ReadAsReference(address.substr(i + 1), in_attribute) ? std::string("&amp;")
                                                                                      : std::string(1, address[i]);
  }
  return text;
}

namespace {

template <typename Char>
std::size_t UrlLength(std::span<const Char> text) {
  std::size_t n = 0;
  while (n < text.size() && IsUrlChar(text[n].code)) ++n;
  return n;
}

template <typename Char>
std::string MakeAnchor(std::span<const Char> address) {
  std::string text;
  for (const Char& c : address) text += c.bytes;
  return "<a href=\"" + LinkText(text, true) + "\">" + LinkText(text) + "</a>";
}

// The steps of the line conversion, for characters of either encoding;
// `widen` gives a half-width katakana's full-width form, or nothing for a
// character of another class.
template <typename Char, typename Widen>
std::string ConvertCharacters(const std::vector<Char>& chars, Widen widen) {
  const std::span<const Char> all(chars);
  std::string out;
  for (std::size_t pos = 0; pos < all.size(); ++pos) {
    const Char& c = all[pos];
    if (c.code == '<') {
      out += "&lt;";
    } else if (c.code == '>') {
      out += "&gt;";
    } else if (c.code == '&') {
      out += "&amp;";
    } else if (IsUrlChar(c.code)) {
      const std::span<const Char> rest = all.subspan(pos);
      if (IsUrlScheme(rest)) {
        const std::size_t run = UrlLength(rest);
        out += MakeAnchor(rest.first(run));
        pos += run - 1;
      } else {
        out += c.bytes;
      }
    } else if (const std::string wide = widen(c.code); !wide.empty()) {
      out += wide;
    } else {
      out += c.bytes;
    }
  }
  return out + "<br>";
}

// The full-width forms of U+FF61 to U+FF9F, in order: the compatibility
// mappings, except that the two sound marks become the spacing marks.
constexpr std::string_view kFullWidthUtf8 =
    "。「」、・ヲァィゥェォャュョッー"
    "アイウエオカキクケコサシスセソタチツテトナニヌネノ"
    "ハヒフヘホマミムメモヤユヨラリルレロワン゛゜";

// CP932 forms of the full-width characters, indexed by half-width code - 161.
// Converted by the system's code page tables rather than written by hand, so
// a slip in the engine's own table cannot be repeated here.
const std::array<std::string, 63>& WideningTable() {
  static const std::array<std::string, 63> table = [] {
    std::array<std::string, 63> t;
    std::string_view rest = kFullWidthUtf8;
    for (std::string& wide : t) {
      wide = support::Sjis(rest.substr(0, 3));  // every full-width katakana is three bytes in UTF-8
      rest.remove_prefix(3);
      if (wide.size() != 2) throw std::runtime_error("a full-width katakana has no two-byte CP932 form");
    }
    if (!rest.empty()) throw std::runtime_error("the widening table is not 63 characters long");
    return t;
  }();
  return table;
}

}  // namespace

std::vector<Character> SplitCharacters(std::string_view line) {
  std::vector<Character> chars;
  for (std::size_t i = 0; i < line.size();) {
    const auto b = static_cast<unsigned char>(line[i]);
    if (IsLead(b) && i + 1 < line.size() && IsTrail(static_cast<unsigned char>(line[i + 1]))) {
      const auto t = static_cast<unsigned char>(line[i + 1]);
      chars.push_back({line.substr(i, 2), static_cast<std::int16_t>(static_cast<std::uint16_t>(b * 256 + t))});
      i += 2;
    } else {
      chars.push_back({line.substr(i, 1), static_cast<std::int16_t>(b)});
      i += 1;
    }
  }
  return chars;
}

std::vector<std::string_view> SplitLines(std::string_view input) {
  std::vector<std::string_view> lines;
  std::size_t i = 0;
  while (i < input.size()) {
    const std::size_t start = i;
    while (i < input.size() && input[i] != '\r' && input[i] != '\n') ++i;
    lines.push_back(input.substr(start, i - start));
    if (i < input.size()) {  // at the CR or the LF
      ++i;
      if (input[i - 1] == '\r' && i < input.size() && input[i] == '\n') ++i;
    }
  }
  return lines;
}

std::string ConvertLine(std::string_view line) {
  return ConvertCharacters(SplitCharacters(line), [](std::int16_t code) {
    return IsHalfKana(code) ? WideningTable()[static_cast<std::size_t>(code - 161)] : std::string();
  });
}

namespace {

// The code point that `s` spells as one whole well-formed UTF-8 sequence,
// or -1: its lead byte tells the length, the rest must be continuation
// bytes, and the value must need that length (no overlong form), be no
// surrogate and lie within Unicode.
std::int32_t DecodeWhole(std::string_view s) {
  if (s.empty()) return -1;
  const auto lead = static_cast<unsigned char>(s[0]);
  std::size_t n;
  std::int32_t code, least;
  if (lead <= 0x7F) {
    n = 1, code = lead, least = 0;
  } else if (lead >= 0xC0 && lead <= 0xDF) {
    n = 2, code = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3, code = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF7) {
    n = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return -1;
  }
  if (s.size() != n) return -1;
  for (std::size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return -1;
    code = code << 6 | (b & 0x3F);
  }
  if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return -1;
  return code;
}

// Whether `s` is the start, cut short, of some well-formed sequence. Tried
// with continuation bytes at every bound of the well-formed ranges, which
// is all that decides.
bool IsCutSequence(std::string_view s) {
  constexpr unsigned char kBounds[] = {0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF};
  std::string tail;
  const auto complete = [&](auto& self, std::size_t total) -> bool {
    if (s.size() + tail.size() == total) return DecodeWhole(std::string(s) + tail) >= 0;
    for (unsigned char b : kBounds) {
      tail.push_back(static_cast<char>(b));
      const bool ok = self(self, total);
      tail.pop_back();
      if (ok) return true;
    }
    return false;
  };
  for (std::size_t total = s.size() + 1; total <= 4; ++total) {
    if (complete(complete, total)) return true;
  }
  return false;
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";

}  // namespace

std::vector<Utf8Character> SplitUtf8Characters(std::string_view line) {
  std::vector<Utf8Character> chars;
  for (std::size_t i = 0; i < line.size();) {
    std::size_t n = 1;
    std::int32_t code = -1;
    for (std::size_t k = 1; k <= 4 && code < 0; ++k) {
      code = DecodeWhole(line.substr(i, k));
      n = code < 0 ? 1 : k;
    }
    chars.push_back({line.substr(i, n), code});
    i += n;
  }
  return chars;
}

std::string ConvertUtf8Line(std::string_view line) {
  return ConvertCharacters(SplitUtf8Characters(line), [](std::int32_t code) {
    if (!IsHalfKanaUnicode(code)) return std::string();
    return std::string(kFullWidthUtf8.substr(static_cast<std::size_t>(code - 0xFF61) * 3, 3));
  });
}

bool IsUtf8(std::string_view input) {
  if (input.starts_with(kBom)) return true;
  std::size_t first = 0;
  while (first < input.size() && static_cast<unsigned char>(input[first]) <= 0x7F) ++first;
  if (first == input.size()) return false;
  const std::string_view window = input.substr(first, 64 * 1024);
  for (std::size_t i = 0; i < window.size();) {
    std::size_t n = 0;
    for (std::size_t k = 1; k <= 4 && n == 0; ++k) {
      if (DecodeWhole(window.substr(i, k)) >= 0) n = k;
    }
    if (n == 0) return IsCutSequence(window.substr(i));
    i += n;
  }
  return true;
}

namespace {

// The JIS X 0208 bytes (each 0x21-0x7E) of a two-byte CP932 character, by
// the textbook arithmetic: two JIS rows share one Shift_JIS lead byte.
std::string JisFromSjis(std::string_view sjis) {
  const auto s1 = static_cast<unsigned char>(sjis[0]);
  const auto s2 = static_cast<unsigned char>(sjis[1]);
  int j1 = (s1 - (s1 < 0xA0 ? 0x70 : 0xB0)) * 2;
  int j2;
  if (s2 < 0x9F) {
    j1 -= 1;
    j2 = s2 - (s2 >= 0x80 ? 0x20 : 0x1F);
  } else {
    j2 = s2 - 0x7E;
  }
  return {static_cast<char>(j1), static_cast<char>(j2)};
}

// The JIS X 0208 forms of the full-width characters, indexed by half-width
// code - 161.
const std::array<std::string, 63>& JisWideningTable() {
  static const std::array<std::string, 63> table = [] {
    std::array<std::string, 63> t;
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = JisFromSjis(WideningTable()[i]);
    return t;
  }();
  return table;
}

bool IsEucByte(unsigned char b) { return b >= 0xA1 && b <= 0xFE; }

constexpr std::string_view kDesignations[] = {"\x1B(B", "\x1B(J", "\x1B$@", "\x1B$B", "\x1B$(D", "\x1B(I"};
constexpr Iso2022JpSet kDesignated[] = {Iso2022JpSet::kAscii,   Iso2022JpSet::kJisRoman,  Iso2022JpSet::kJis1978,
                                        Iso2022JpSet::kJis1983, Iso2022JpSet::kJisX0212, Iso2022JpSet::kHalfKana};

bool IsSingleByteText(Iso2022JpSet set) { return set == Iso2022JpSet::kAscii || set == Iso2022JpSet::kJisRoman; }

}  // namespace

std::vector<EucJpCharacter> SplitEucJpCharacters(std::string_view line) {
  std::vector<EucJpCharacter> chars;
  const auto at = [&](std::size_t i) -> unsigned char {
    return i < line.size() ? static_cast<unsigned char>(line[i]) : 0;
  };
  for (std::size_t i = 0; i < line.size();) {
    const unsigned char b = at(i);
    if (b <= 0x7F) {
      chars.push_back({line.substr(i, 1), b});
      i += 1;
    } else if (IsEucByte(b) && IsEucByte(at(i + 1))) {
      chars.push_back({line.substr(i, 2), -1});
      i += 2;
    } else if (b == 0x8E && at(i + 1) >= 0xA1 && at(i + 1) <= 0xDF) {
      chars.push_back({line.substr(i, 2), at(i + 1)});
      i += 2;
    } else if (b == 0x8F && IsEucByte(at(i + 1)) && IsEucByte(at(i + 2))) {
      chars.push_back({line.substr(i, 3), -1});
      i += 3;
    } else {
      chars.push_back({line.substr(i, 1), -1});
      i += 1;
    }
  }
  return chars;
}

std::string ConvertEucJpLine(std::string_view line) {
  return ConvertCharacters(SplitEucJpCharacters(line), [](std::int32_t code) {
    if (code < 161 || code > 223) return std::string();
    std::string wide = JisWideningTable()[static_cast<std::size_t>(code - 161)];
    for (char& b : wide) b = static_cast<char>(static_cast<unsigned char>(b) | 0x80);
    return wide;
  });
}

std::vector<std::vector<Iso2022JpCharacter>> SplitIso2022JpLines(std::string_view input) {
  std::vector<std::vector<Iso2022JpCharacter>> lines;
  Iso2022JpSet designated = Iso2022JpSet::kAscii;
  bool shifted = false;  // by SO, until SI
  std::uint32_t segment = 0;
  const auto at = [&](std::size_t i) -> unsigned char {
    return i < input.size() ? static_cast<unsigned char>(input[i]) : 0;
  };
  const auto in_range = [](unsigned char b, unsigned char low, unsigned char high) { return b >= low && b <= high; };
  std::size_t i = 0;
  while (i < input.size()) {
    std::vector<Iso2022JpCharacter> line;
    while (i < input.size() && input[i] != '\r' && input[i] != '\n') {
      const unsigned char b = at(i);
      const Iso2022JpSet set = shifted ? Iso2022JpSet::kHalfKana : designated;
      bool designation = false;
      for (std::size_t k = 0; k < std::size(kDesignations) && !designation; ++k) {
        if (input.substr(i).starts_with(kDesignations[k])) {
          designated = kDesignated[k];
          i += kDesignations[k].size();
          designation = true;
          ++segment;
        }
      }
      if (designation) continue;
      if (b == 0x0E || b == 0x0F) {
        shifted = b == 0x0E;
        i += 1;
        ++segment;
      } else if (b == 0x1B) {
        line.push_back({input.substr(i, 1), -1, Iso2022JpSet::kNone, segment});
        i += 1;
      } else if (set == Iso2022JpSet::kJisX0212) {
        const char32_t code =
            in_range(b, 0x21, 0x7E) && in_range(at(i + 1), 0x21, 0x7E)
                ? tables::kJis0212[(b - 0x21) * 94 + (at(i + 1) - 0x21)]
                : 0;
        if (code != 0) {
          line.push_back({input.substr(i, 2), static_cast<std::int32_t>(code), set, segment});
          i += 2;
        } else {
          line.push_back({input.substr(i, 1), -1, Iso2022JpSet::kLost, segment});
          i += 1;
          // The second byte of a pair that the set lacks is lost with it.
          if (in_range(b, 0x21, 0x7E) && in_range(at(i), 0x21, 0x7E)) {
            line.push_back({input.substr(i, 1), -1, Iso2022JpSet::kLost, segment});
            i += 1;
          }
        }
      } else if (set == Iso2022JpSet::kHalfKana) {
        line.push_back({input.substr(i, 1), in_range(b, 0x21, 0x5F) ? b + 0x80 : -1,
                        in_range(b, 0x21, 0x5F) ? set : Iso2022JpSet::kLost, segment});
        i += 1;
      } else if (b > 0x7F) {
        line.push_back({input.substr(i, 1), -1, Iso2022JpSet::kNone, segment});
        i += 1;
      } else if (IsSingleByteText(set)) {
        line.push_back({input.substr(i, 1), b, set, segment});
        i += 1;
      } else if (in_range(b, 0x21, 0x7E) && in_range(at(i + 1), 0x21, 0x7E)) {
        line.push_back({input.substr(i, 2), -1, set, segment});
        i += 2;
      } else {
        line.push_back({input.substr(i, 1), -1, Iso2022JpSet::kNone, segment});
        i += 1;
      }
    }
    lines.push_back(std::move(line));
    if (i < input.size()) {  // at the CR or the LF
      ++i;
      if (input[i - 1] == '\r' && i < input.size() && input[i] == '\n') ++i;
    }
  }
  return lines;
}

std::string ConvertIso2022JpLine(const std::vector<Iso2022JpCharacter>& line) {
  std::string out;
  Iso2022JpSet page = Iso2022JpSet::kAscii;  // the set that the page is in here
  const auto enter = [&](Iso2022JpSet set) {
    if (set == page) return;
    for (std::size_t k = 0; k < std::size(kDesignations); ++k) {
      if (kDesignated[k] == set) out += kDesignations[k];
    }
    page = set;
  };
  // The scheme and the address are matched on characters of one set, ASCII
  // or JIS-Roman, with no designation or shift among them: a change of set,
  // or its escape sequence, ends an address.
  const auto run_of_set = [&](std::size_t pos) {
    std::vector<Character> run;
    for (std::size_t k = pos;
         k < line.size() && line[k].set == line[pos].set && line[k].segment == line[pos].segment; ++k) {
      run.push_back({line[k].bytes, static_cast<std::int16_t>(line[k].code)});
    }
    return run;
  };
  for (std::size_t pos = 0; pos < line.size(); ++pos) {
    const Iso2022JpCharacter& c = line[pos];
    if ((c.set == Iso2022JpSet::kNone || c.set == Iso2022JpSet::kLost) &&
        (c.bytes == "<" || c.bytes == ">" || c.bytes == "&")) {
      // The first byte of a pair without its second: the page stays a page.
      enter(Iso2022JpSet::kAscii);
      out += c.bytes == "<" ? "&lt;" : c.bytes == ">" ? "&gt;" : "&amp;";
    } else if (c.set == Iso2022JpSet::kLost) {
      enter(Iso2022JpSet::kAscii);
      out += c.bytes;
    } else if (c.set == Iso2022JpSet::kJisX0212) {
      // No browser knows the set: a reference, in ASCII.
      enter(Iso2022JpSet::kAscii);
      out += "&#" + std::to_string(c.code) + ";";
    } else if (c.set == Iso2022JpSet::kNone) {
      out += c.bytes;
      // An ESC copied must not become a designation with what follows: the
      // page designates its set again.
      if (c.bytes == "\x1B") page = Iso2022JpSet::kNone;
    } else if (c.set == Iso2022JpSet::kHalfKana) {
      enter(Iso2022JpSet::kJis1983);
      out += JisWideningTable()[static_cast<std::size_t>(c.code - 161)];
    } else if (!IsSingleByteText(c.set)) {
      enter(c.set);
      out += c.bytes;
    } else if (c.code == '<' || c.code == '>' || c.code == '&') {
      enter(Iso2022JpSet::kAscii);
      out += c.code == '<' ? "&lt;" : c.code == '>' ? "&gt;" : "&amp;";
    } else if (IsUrlChar(c.code) && IsUrlScheme(std::span<const Character>(run_of_set(pos)))) {
      // The whole link in ASCII, where an address means what it says.
      enter(Iso2022JpSet::kAscii);
      const std::vector<Character> run = run_of_set(pos);
      const std::size_t length = UrlLength(std::span<const Character>(run));
      out += MakeAnchor(std::span<const Character>(run).first(length));
      pos += length - 1;
    } else {
      enter(c.set);
      out += c.bytes;
    }
  }
  enter(Iso2022JpSet::kAscii);
  return out + "<br>";
}

std::string ConvertDocument(std::string_view input, std::string_view title, PageEncoding encoding) {
  std::string doc;
  if (encoding == PageEncoding::kUtf8) {
    doc = kBom;
    if (input.starts_with(kBom)) input.remove_prefix(kBom.size());
  }
  doc += "<html>\r\n<!-- Generated by ";
  doc += build::kTitle;
  doc += " -->\r\n<head>";
  if (encoding == PageEncoding::kEucJp) doc += "<meta charset=\"EUC-JP\">";
  if (encoding == PageEncoding::kIso2022Jp) doc += "<meta charset=\"ISO-2022-JP\">";
  doc += "\r\n<title>";
  // The title is text: its "<", ">" and "&" escaped, and a control
  // character written as its reference. Its other bytes are the page's own.
  for (const char c : title) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '<') {
      doc += "&lt;";
    } else if (c == '>') {
      doc += "&gt;";
    } else if (c == '&') {
      doc += "&amp;";
    } else if (b < 0x20 || b == 0x7F) {
      doc += "&#" + std::to_string(b) + ";";
    } else {
      doc += c;
    }
  }
  doc += "</title>\r\n</head>\r\n<body>\r\n";
  switch (encoding) {
    case PageEncoding::kCp932:
      for (std::string_view line : SplitLines(input)) doc += ConvertLine(line) + "\r\n";
      break;
    case PageEncoding::kUtf8:
      for (std::string_view line : SplitLines(input)) doc += ConvertUtf8Line(line) + "\r\n";
      break;
    case PageEncoding::kEucJp:
      for (std::string_view line : SplitLines(input)) doc += ConvertEucJpLine(line) + "\r\n";
      break;
    case PageEncoding::kIso2022Jp:
      for (const auto& line : SplitIso2022JpLines(input)) doc += ConvertIso2022JpLine(line) + "\r\n";
      break;
  }
  doc += "</body>\r\n</html>\r\n";
  return doc;
}

std::string ConvertDocument(std::string_view input, std::string_view title) {
  return ConvertDocument(input, title, Decide(input));
}

namespace {

// Step by step from the first byte that is ESC or above 0x7F.
bool IsIso2022Jp(std::string_view input) {
  std::size_t first = 0;
  while (first < input.size() && input[first] != '\x1B' && static_cast<unsigned char>(input[first]) <= 0x7F) ++first;
  if (first == input.size() || input[first] != '\x1B') return false;
  const std::string_view window = input.substr(first, 64 * 1024);
  bool two_byte = false;
  for (std::size_t i = 0; i < window.size(); ++i) {
    if (static_cast<unsigned char>(window[i]) > 0x7F) return false;
    if (window[i] != '\x1B') continue;
    const std::string_view rest = window.substr(i);
    std::size_t k = 0;
    while (k < std::size(kDesignations) && !rest.starts_with(kDesignations[k])) ++k;
    if (k == std::size(kDesignations)) {
      // Cut short by the window's end, or no designation.
      for (std::string_view d : kDesignations) {
        if (d.starts_with(rest)) return two_byte;
      }
      return false;
    }
    two_byte = two_byte || kDesignations[k][1] == '$';
    i += kDesignations[k].size() - 1;
  }
  return two_byte;
}

}  // namespace

namespace {

// What a character of JIS X 0208 tells of its text, by its row and cell
// (each from 1): the first level of kanji, the kana, punctuation and the
// full-width digits and letters are common; the second level, the symbols
// of row 2, Greek, Cyrillic and box drawing rare; a cell the standard
// leaves empty (rows 9 to 15 and 85 to 94 whole) empty.
enum class Kind : std::uint8_t { kCommon, kRare, kEmpty };
Kind KindOf(std::size_t row, std::size_t cell) {
  const bool vendors = (row >= 9 && row <= 15) || row >= 85;
  if (vendors || tables::kJis0208[(row - 1) * 94 + (cell - 1)] == 0) return Kind::kEmpty;
  const bool kanji_level_1 = row >= 16 && row <= 47;
  const bool kana_and_punctuation = row == 1 || row == 3 || row == 4 || row == 5;
  return kanji_level_1 || kana_and_punctuation ? Kind::kCommon : Kind::kRare;
}

// A character of a reading, as a decoder of the WHATWG Encoding Standard
// gives it: an error (U+FFFD), ASCII, a half-width katakana, or a
// character of two or three bytes, common or not.
enum class Read : std::uint8_t { kError, kAscii, kKana, kCommonDouble, kOtherDouble };

// The Shift_JIS decoder of the standard, step by step: a lead waits for
// its trail, and a trail that makes nothing with it is read again where it
// is ASCII. A lead that the end cuts short is left out. 0x80, which the
// decoder gives as U+0080, a control character, counts as an error here.
std::vector<Read> ReadAsShiftJis(std::string_view bytes) {
  std::vector<Read> read;
  unsigned lead = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (lead != 0) {
      const unsigned offset = b < 0x7F ? 0x40 : 0x41, lead_offset = lead < 0xA0 ? 0x81 : 0xC1;
      std::optional<std::size_t> pointer;
      if ((b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC)) pointer = (lead - lead_offset) * 188 + b - offset;
      lead = 0;
      if (pointer && *pointer >= 8836 && *pointer <= 10715) {
        read.push_back(Read::kOtherDouble);  // the user-defined area
      } else if (pointer && *pointer < std::size(tables::kJis0208) && tables::kJis0208[*pointer] != 0) {
        const bool common = KindOf(*pointer / 94 + 1, *pointer % 94 + 1) == Kind::kCommon;
        read.push_back(common ? Read::kCommonDouble : Read::kOtherDouble);
      } else {
        read.push_back(Read::kError);
        if (b <= 0x7F) --i;
      }
    } else if (b <= 0x7F) {
      read.push_back(Read::kAscii);
    } else if (b >= 0xA1 && b <= 0xDF) {
      read.push_back(Read::kKana);
    } else if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
      lead = b;
    } else {
      read.push_back(Read::kError);
    }
  }
  return read;
}

// The EUC-JP decoder of the standard, step by step, as above.
std::vector<Read> ReadAsEucJp(std::string_view bytes) {
  std::vector<Read> read;
  unsigned lead = 0;
  bool jis0212 = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (lead == 0x8E && b >= 0xA1 && b <= 0xDF) {
      lead = 0;
      read.push_back(Read::kKana);
    } else if (lead == 0x8F && b >= 0xA1 && b <= 0xFE) {
      jis0212 = true;
      lead = b;
    } else if (lead != 0) {
      const unsigned first = lead;
      lead = 0;
      const bool pair = first >= 0xA1 && first <= 0xFE && b >= 0xA1 && b <= 0xFE;
      const std::size_t pointer = pair ? (first - 0xA1) * 94 + (b - 0xA1) : 0;
      const bool known = pair && (jis0212 ? tables::kJis0212[pointer] : tables::kJis0208[pointer]) != 0;
      if (!known) {
        read.push_back(Read::kError);
        if (b <= 0x7F) --i;
      } else if (jis0212) {
        read.push_back(Read::kOtherDouble);
      } else {
        read.push_back(KindOf(first - 0xA0, b - 0xA0) == Kind::kCommon ? Read::kCommonDouble : Read::kOtherDouble);
      }
      jis0212 = false;
    } else if (b <= 0x7F) {
      read.push_back(Read::kAscii);
    } else if (b == 0x8E || b == 0x8F || (b >= 0xA1 && b <= 0xFE)) {
      lead = b;
    } else {
      read.push_back(Read::kError);
    }
  }
  return read;
}

// The characters of a reading that Japanese text hardly has: errors,
// characters of two or three bytes that are not common, and half-width
// katakana next to a character of two or three bytes.
std::size_t Unlikely(const std::vector<Read>& read) {
  const auto is_double = [](Read r) { return r == Read::kCommonDouble || r == Read::kOtherDouble; };
  std::size_t n = 0;
  for (std::size_t i = 0; i < read.size(); ++i) {
    if (read[i] == Read::kError || read[i] == Read::kOtherDouble) ++n;
    if (i > 0 && ((read[i] == Read::kKana && is_double(read[i - 1])) || (is_double(read[i]) && read[i - 1] == Read::kKana))) {
      ++n;
    }
  }
  return n;
}

// UTF-8 damaged in a few places: read from the start of the window, its
// bad places (each the longest run that begins some well-formed sequence,
// or one byte) never more than four plus a quarter of the well-formed
// multi-byte characters before them; at least two of those for each bad
// place; and fewer bad places than either other reading has characters
// that Japanese text hardly has.
bool IsDamagedUtf8(std::string_view window) {
  std::size_t well_formed = 0, bad = 0;
  for (std::size_t i = 0; i < window.size();) {
    std::size_t n = 0;
    for (std::size_t k = 1; k <= 4 && n == 0; ++k) {
      if (i + k <= window.size() && DecodeWhole(window.substr(i, k)) >= 0) n = k;
    }
    if (n > 0) {
      well_formed += n > 1;
      i += n;
      continue;
    }
    const std::string_view rest = window.substr(i);
    if (rest.size() < 4 && IsCutSequence(rest)) break;
    std::size_t subpart = 1;
    while (subpart < 3 && subpart < rest.size() && IsCutSequence(rest.substr(0, subpart + 1))) ++subpart;
    ++bad;
    if (bad > 4 + well_formed / 4) return false;
    i += subpart;
  }
  return bad > 0 && well_formed >= 2 * bad && bad < Unlikely(ReadAsShiftJis(window)) &&
         bad < Unlikely(ReadAsEucJp(window));
}

// The half-width katakana (Shift_JIS bytes 0xA1 to 0xDF) that a sound mark
// or a small kana follows in katakana.
bool Follows(unsigned mark, unsigned kana) {
  const auto in = [kana](std::string_view letters) {
    for (std::size_t i = 0; i < letters.size(); i += 3) {
      // U+FF61 + k is EF BD A1 + k up to U+FF7F, then EF BE 80.
      const auto b1 = static_cast<unsigned char>(letters[i + 1]), b2 = static_cast<unsigned char>(letters[i + 2]);
      const unsigned code = 0xA1 + (b1 == 0xBD ? b2 - 0xA1 : b2 - 0x80 + 0x1F);
      if (code == kana) return true;
    }
    return false;
  };
  // A small vowel after a sound mark only (ヴァ, ディ), a small ya, yu or yo
  // after either (ギャ, ピョ).
  const bool after_sound_mark = kana == 0xDE, after_mark = kana == 0xDE || kana == 0xDF;
  switch (mark) {
    case 0xDE: return in("ｳｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾊﾋﾌﾍﾎﾜｦ");
    case 0xDF: return in("ﾊﾋﾌﾍﾎ");
    case 0xA7: return after_sound_mark || in("ｸﾂﾌ");      // ｧ
    case 0xA8: return after_sound_mark || in("ｳｸﾂﾃﾌ");    // ｨ
    case 0xA9: return after_sound_mark || in("ﾄ");        // ｩ
    case 0xAA: return after_sound_mark || in("ｲｳｸｼﾁﾂﾌ");  // ｪ
    case 0xAB: return after_sound_mark || in("ｳｸﾂﾌ");     // ｫ
    case 0xAC: return after_mark || in("ｷｼﾁﾆﾋﾐﾘ");        // ｬ
    case 0xAD: return after_mark || in("ｷｼﾁﾆﾋﾐﾘﾃﾌ");      // ｭ
    case 0xAE: return after_mark || in("ｷｼﾁﾆﾋﾐﾘ");        // ｮ
    default: return false;
  }
}

// Whether whole EUC-JP whose pairs could all be Shift_JIS half-width
// katakana is likelier Japanese as EUC-JP, `rows` and `cells` its whole
// pairs.
bool LikelierAsEucJp(std::string_view window, const std::vector<std::pair<unsigned, unsigned>>& pairs) {
  std::size_t kana = 0;
  for (const auto& [row, cell] : pairs) {
    if (KindOf(row, cell) != Kind::kCommon) return false;
    if (row <= 5) ++kana;
  }
  // The spelling of the bytes as half-width katakana.
  std::size_t spelled = 0, misspelled = 0;
  for (std::size_t i = 0; i < window.size(); ++i) {
    const auto b = static_cast<unsigned char>(window[i]);
    if (b < 0xA1 || b > 0xDF) continue;
    const bool first = i == 0 || static_cast<unsigned char>(window[i - 1]) < 0xA1 ||
                       static_cast<unsigned char>(window[i - 1]) > 0xDF;
    const unsigned before = first ? 0 : static_cast<unsigned char>(window[i - 1]);
    if (b == 0xDE || b == 0xDF || (b >= 0xA7 && b <= 0xAE)) {
      ++(Follows(b, before) ? spelled : misspelled);
    } else if (b == 0xAF) {  // ｯ after no kana, after ｯ or ﾝ
      if (before < 0xA6 || before == 0xAF || before == 0xDD) ++misspelled;
    } else if (b == 0xB0) {  // ｰ after no kana, or after punctuation
      if (before < 0xA6) ++misspelled;
    }
    // Kana words between blanks.
    if (first && i > 0 && window[i - 1] == ' ') {
      std::size_t k = i - 1;
      while (k > 0 && window[k - 1] == ' ') --k;
      if (k > 0 && static_cast<unsigned char>(window[k - 1]) >= 0xA1 && static_cast<unsigned char>(window[k - 1]) <= 0xDF) {
        ++spelled;
      }
    }
  }
  if (pairs.size() >= 2 && misspelled > 0) return true;
  if (!pairs.empty() && 2 * kana >= pairs.size()) return true;
  if (spelled > 0) return false;
  // Nothing tells but the line end: LF alone, as on Unix, or CR LF.
  std::size_t end = 0;
  while (end < window.size() && window[end] != '\r' && window[end] != '\n') ++end;
  return pairs.size() >= 2 && end < window.size() && window[end] == '\n';
}

}  // namespace

PageEncoding Decide(std::string_view input) {
  if (input.starts_with(kBom)) return PageEncoding::kUtf8;
  if (IsIso2022Jp(input)) return PageEncoding::kIso2022Jp;
  if (IsUtf8(input)) return PageEncoding::kUtf8;
  std::size_t first = 0;
  while (first < input.size() && static_cast<unsigned char>(input[first]) <= 0x7F) ++first;
  if (first == input.size()) return PageEncoding::kCp932;
  const std::string_view window = input.substr(first, 64 * 1024);
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(window[i]); };
  const auto pair_byte = [](unsigned char b) { return b >= 0xA1 && b <= 0xFE; };
  const auto half_kana = [](unsigned char b) { return b >= 0xA1 && b <= 0xDF; };
  // The length of the character at i, 0 when there is none; the window's
  // end may cut the last one short.
  const auto length = [&](std::size_t i) -> std::size_t {
    const unsigned char b = byte(i);
    std::size_t n = 0;
    if (b < 0x80) return 1;
    if (pair_byte(b)) n = 2;
    if (b == 0x8E) n = 2;
    if (b == 0x8F) n = 3;
    for (std::size_t k = 1; k < n && i + k < window.size(); ++k) {
      const bool fits = b == 0x8E ? half_kana(byte(i + k)) : pair_byte(byte(i + k));
      if (!fits) return 0;
    }
    return n;
  };
  std::vector<std::pair<unsigned, unsigned>> pairs;  // the whole ones, as row and cell
  bool all_half_kana = true;
  bool whole = true;
  for (std::size_t i = 0; i < window.size() && whole;) {
    const std::size_t n = length(i);
    if (n == 0) {
      whole = false;
    } else if (n > 1 && i + n <= window.size()) {
      if (byte(i) == 0x8E || byte(i) == 0x8F || !half_kana(byte(i)) || !half_kana(byte(i + 1))) {
        all_half_kana = false;
      } else {
        pairs.emplace_back(byte(i) - 0xA0u, byte(i + 1) - 0xA0u);
      }
    } else if (n > 1 && (byte(i) == 0x8E || byte(i) == 0x8F)) {
      all_half_kana = false;
    }
    i += n;
  }
  if (whole && (!all_half_kana || LikelierAsEucJp(window, pairs))) return PageEncoding::kEucJp;
  return IsDamagedUtf8(window) ? PageEncoding::kUtf8 : PageEncoding::kCp932;
}

}  // namespace marbrook::reference
