#include "title.h"

#include <array>
#include <cstdint>
#include <memory>

#include "tables/jis0208.h"
#include "utf8.h"

namespace marbrook {

namespace {

// The title is text, and the page's markup must stay whole around it: "<",
// ">" and "&" are written as the escapes that show them, and a control
// character as its reference, so that it ends no line of the page and
// changes no set of ISO-2022-JP. A character is written in the page's
// encoding only where the WHATWG Encoding Standard's decoder, which a
// browser reads the page with, reads its bytes back as that very
// character; any other is written as its reference, "&#N;". So the title
// shows as it was typed, in every encoding and on every platform alike.

void AppendReference(char32_t code, std::string& out) {
  out += "&#" + std::to_string(static_cast<std::uint32_t>(code)) + ";";
}

// ASCII as the page's text: true where it was written so.
bool AppendAscii(char32_t code, std::string& out) {
  if (code == '<') {
    out += "&lt;";
  } else if (code == '>') {
    out += "&gt;";
  } else if (code == '&') {
    out += "&amp;";
  } else if (code < 0x20 || code == 0x7F) {
    AppendReference(code, out);
  } else {
    out += static_cast<char>(code);
  }
  return true;
}

constexpr std::uint16_t kNoPointer = 0xFFFF;
constexpr std::size_t kPointers = std::size(tables::kJis0208);
static_assert(kPointers < kNoPointer);

// The first pointer of each code point in index jis0208, as the standard's
// encoders look it up; kNoPointer where the index has none. Made once, at
// the first title that needs it.
const std::array<std::uint16_t, 0x10000>& FirstPointers() {
  static const std::unique_ptr<const std::array<std::uint16_t, 0x10000>> table = [] {
    auto t = std::make_unique<std::array<std::uint16_t, 0x10000>>();
    t->fill(kNoPointer);
    for (std::size_t p = kPointers; p-- > 0;) {
      if (tables::kJis0208[p] != 0) (*t)[tables::kJis0208[p]] = static_cast<std::uint16_t>(p);
    }
    return t;
  }();
  return *table;
}

std::size_t Jis0208Pointer(char32_t code) { return code < 0x10000 ? FirstPointers()[code] : kNoPointer; }

// The standard's Shift_JIS encoder leaves out the pointers 8272 to 8835, the
// second place of characters that it takes from further on.
std::size_t ShiftJisPointer(char32_t code) {
  const std::size_t first = Jis0208Pointer(code);
  if (first < 8272 || first > 8835) return first;
  for (std::size_t p = 8836; p < kPointers; ++p) {
    if (tables::kJis0208[p] == code) return p;
  }
  return kNoPointer;
}

constexpr bool IsHalfWidthKatakana(char32_t code) { return code >= 0xFF61 && code <= 0xFF9F; }

// Shift_JIS: ASCII and U+0080 as themselves, the half-width katakana as one
// byte each, and a pair where index jis0208 has one, but not among the user
// pointers 8836 to 10715, which the decoder reads as the Private Use Area
// (the index has none there).
bool AppendShiftJis(char32_t code, std::string& out) {
  if (code < 0x80) return AppendAscii(code, out);
  if (code == 0x80) {
    out += static_cast<char>(0x80);
    return true;
  }
  if (IsHalfWidthKatakana(code)) {
    out += static_cast<char>(code - 0xFF61 + 0xA1);
    return true;
  }
  const std::size_t pointer = ShiftJisPointer(code);
  if (pointer == kNoPointer || (pointer >= 8836 && pointer <= 10715)) return false;
  const std::size_t lead = pointer / 188, trail = pointer % 188;
  out += static_cast<char>(lead + (lead < 0x1F ? 0x81 : 0xC1));
  out += static_cast<char>(trail + (trail < 0x3F ? 0x40 : 0x41));
  return true;
}

// EUC-JP: ASCII as itself, a half-width katakana as 0x8E and its code, and
// a pair of 0xA1 to 0xFE where index jis0208 has one in its 94 rows.
bool AppendEucJp(char32_t code, std::string& out) {
  if (code < 0x80) return AppendAscii(code, out);
  if (IsHalfWidthKatakana(code)) {
    out += '\x8E';
    out += static_cast<char>(code - 0xFF61 + 0xA1);
    return true;
  }
  const std::size_t pointer = Jis0208Pointer(code);
  if (pointer >= 94 * 94) return false;
  out += static_cast<char>(pointer / 94 + 0xA1);
  out += static_cast<char>(pointer % 94 + 0xA1);
  return true;
}

// `append` writes a character in the page's encoding, or returns false
// where it has none; `plain` goes before ASCII and references, for an
// encoding with a state. A byte that is not UTF-8 is kept as it is where
// `keeps_bytes` (a name in Shift_JIS on a Shift_JIS page), no markup byte
// being among them; else it is U+FFFD's reference, as a browser would show
// it, and the page stays in its encoding (ISO-2022-JP of seven bits, UTF-8).
template <class Append, class Plain>
std::string TitleWith(std::string_view utf8, Append append, Plain plain, bool keeps_bytes) {
  std::string out;
  while (!utf8.empty()) {
    const Utf8Sequence sequence = DecodeUtf8(utf8);
    if (sequence.length == 0) {
      plain(out);
      if (keeps_bytes) {
        out += utf8.front();
      } else {
        AppendReference(0xFFFD, out);
      }
      utf8.remove_prefix(1);
      continue;
    }
    if (sequence.code < 0x80 || !append(sequence.code, out)) {
      plain(out);
      if (sequence.code < 0x80) {
        AppendAscii(sequence.code, out);
      } else {
        AppendReference(sequence.code, out);
      }
    }
    utf8.remove_prefix(sequence.length);
  }
  plain(out);
  return out;
}

void Stateless(std::string&) {}

}  // namespace

std::string TitleToCp932(std::string_view utf8) { return TitleWith(utf8, AppendShiftJis, Stateless, true); }

std::string TitleToEucJp(std::string_view utf8) { return TitleWith(utf8, AppendEucJp, Stateless, true); }

std::string TitleToIso2022Jp(std::string_view utf8) {
  // JIS X 0208 within ESC $ B, by its pointer's row and cell, and back in
  // ASCII before anything else: the half-width katakana, which this
  // encoding lacks, become references.
  bool in_jis = false;
  const auto append = [&in_jis](char32_t code, std::string& out) {
    const std::size_t pointer = Jis0208Pointer(code);
    if (pointer >= 94 * 94) return false;
    if (!in_jis) out += "\x1B$B";
    in_jis = true;
    out += static_cast<char>(pointer / 94 + 0x21);
    out += static_cast<char>(pointer % 94 + 0x21);
    return true;
  };
  const auto plain = [&in_jis](std::string& out) {
    if (in_jis) out += "\x1B(B";
    in_jis = false;
  };
  return TitleWith(utf8, append, plain, false);
}

std::string TitleToUtf8(std::string_view utf8) {
  // Every character is the page's own: a sequence above ASCII is copied.
  std::string out;
  while (!utf8.empty()) {
    const Utf8Sequence sequence = DecodeUtf8(utf8);
    if (sequence.length == 0) {
      AppendReference(0xFFFD, out);
      utf8.remove_prefix(1);
      continue;
    }
    if (sequence.code < 0x80) {
      AppendAscii(sequence.code, out);
    } else {
      out.append(utf8.substr(0, sequence.length));
    }
    utf8.remove_prefix(sequence.length);
  }
  return out;
}

}  // namespace marbrook
