#include "encoding.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "eucjp.h"
#include "scan/iso2022jp/rules.h"
#include "scan/scan.h"
#include "tables/jis0208.h"
#include "tables/jis0212.h"
#include "title.h"
#include "utf8.h"

namespace marbrook {

namespace {

bool IsIso2022JpWindow(std::string_view window) { return scan::iso2022jp::IsWindow(window); }

// Text that ends in unshifted ASCII gives 0 bytes. Otherwise the designation goes first and the
// shift-out after it, within the 8 bytes of room the caller gives. The state is worked out from
// State{}, so `text` must begin where that state holds.
std::size_t RestateIso2022Jp(std::string_view text, char* to) {
  using namespace scan::iso2022jp;
  const State state = StateAfter(text, State{});
  std::size_t n = 0;
  if (state.designated != Set::kAscii) {
    const std::string_view d = DesignationOf(state.designated);
    std::memcpy(to, d.data(), d.size());
    n = d.size();
  }
  if (state.shifted) to[n++] = static_cast<char>(kShiftOut);
  return n;
}

// Characters that Japanese text hardly has, in `window` read as Shift_JIS
// (code page 932) or as EUC-JP, each as the WHATWG Encoding Standard's
// decoder reads it: each place a decoder writes U+FFFD, each character of
// two or three bytes that is not of JIS X 0208's common kind (a vendor's or
// a user's, and JIS X 0212's, among them), and each half-width katakana
// next to a character of two bytes, which Japanese text does not mix; 0x80
// too, which Shift_JIS reads as a control character. A character that the
// window's end cuts short is not looked at.
class UnlikelyCount {
 public:
  // What was read: a place that makes no character, a character of one
  // byte (ASCII), a half-width katakana, or a character of two or three
  // bytes and whether it is of the common kind.
  void Bad() {
    ++count_;
    before_ = kNone;
  }
  void Ascii() { before_ = kNone; }
  void Kana() {
    count_ += before_ == kDouble;
    before_ = kKana;
  }
  void Double(bool common) {
    count_ += !common;
    count_ += before_ == kKana;
    before_ = kDouble;
  }
  std::size_t count() const { return count_; }

 private:
  std::size_t count_ = 0;
  enum { kNone, kKana, kDouble } before_ = kNone;
};

// JIS X 0208's kind of the character at an index pointer, 94 to a row.
bool IsCommonAt(std::size_t pointer) {
  return KindOfJis(static_cast<unsigned>(pointer / 94 + 1), static_cast<unsigned>(pointer % 94 + 1)) == JisKind::kCommon;
}

std::size_t UnlikelyAsShiftJis(std::string_view window) {
  const auto at = [window](std::size_t i) { return static_cast<unsigned char>(window[i]); };
  UnlikelyCount unlikely;
  for (std::size_t i = 0; i < window.size();) {
    const unsigned b = at(i);
    if (b < 0x80) {
      unlikely.Ascii();
      ++i;
    } else if (b >= 0xA1 && b <= 0xDF) {
      unlikely.Kana();
      ++i;
    } else if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
      if (i + 1 == window.size()) break;
      const unsigned t = at(i + 1);
      const bool trail = (t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC);
      const std::size_t pointer = (b - (b < 0xA0 ? 0x81u : 0xC1u)) * 188 + t - (t < 0x7F ? 0x40u : 0x41u);
      const bool user_defined = pointer >= 8836 && pointer <= 10715;
      if (trail && (user_defined || (pointer < std::size(tables::kJis0208) && tables::kJis0208[pointer] != 0))) {
        unlikely.Double(!user_defined && IsCommonAt(pointer));
        i += 2;
      } else {
        // A byte that makes no character with the lead is read again where
        // it is ASCII.
        unlikely.Bad();
        i += t < 0x80 ? 1 : 2;
      }
    } else {
      unlikely.Bad();  // 0x80, a control character to a decoder, 0xA0, 0xFD to 0xFF
      ++i;
    }
  }
  return unlikely.count();
}

std::size_t UnlikelyAsEucJp(std::string_view window) {
  const auto at = [window](std::size_t i) { return static_cast<unsigned char>(window[i]); };
  const auto is_pair_byte = [](unsigned b) { return b >= 0xA1 && b <= 0xFE; };
  UnlikelyCount unlikely;
  // The bytes a place that makes no character takes, `after` the lead and
  // the bytes before it: one that does not fit is read again where it is
  // ASCII.
  const auto bad = [&unlikely](std::size_t before, unsigned after) {
    unlikely.Bad();
    return before + (after < 0x80 ? 0 : 1);
  };
  for (std::size_t i = 0; i < window.size();) {
    const unsigned b = at(i);
    const std::size_t left = window.size() - i;
    if (b < 0x80) {
      unlikely.Ascii();
      ++i;
    } else if (!is_pair_byte(b) && b != 0x8E && b != 0x8F) {
      i += bad(1, 0);
    } else if (left == 1) {
      break;
    } else if (const unsigned t = at(i + 1); b == 0x8E) {
      if (t >= 0xA1 && t <= 0xDF) {
        unlikely.Kana();
        i += 2;
      } else {
        i += bad(1, t);
      }
    } else if (!is_pair_byte(t)) {
      i += bad(1, t);
    } else if (b != 0x8F) {
      const std::size_t pointer = (b - 0xA1) * 94 + t - 0xA1;
      if (tables::kJis0208[pointer] != 0) {
        unlikely.Double(IsCommonAt(pointer));
      } else {
        unlikely.Bad();
      }
      i += 2;
    } else if (left == 2) {
      break;
    } else if (const unsigned u = at(i + 2); is_pair_byte(u) && tables::kJis0212[(t - 0xA1) * 94 + u - 0xA1] != 0) {
      unlikely.Double(false);
      i += 3;
    } else {
      i += bad(2, u);
    }
  }
  return unlikely.count();
}

// A window that is not all UTF-8 may be UTF-8 with a few bytes damaged: a
// cut download, two files joined, a copy through an older tool. It is,
// where its bad places are few and scattered (not `dense`), it holds at
// least two well-formed multi-byte characters for each, and read as
// Shift_JIS or as EUC-JP the same bytes make more characters that Japanese
// text hardly has than UTF-8 makes bad places: Shift_JIS read so is second
// level kanji with half-width katakana between them.
bool IsDamagedUtf8Window(std::string_view window) {
  const Utf8Tally tally = TallyUtf8(window);
  return !tally.dense && tally.bad > 0 && tally.well_formed >= 2 * tally.bad &&
         tally.bad < UnlikelyAsShiftJis(window) && tally.bad < UnlikelyAsEucJp(window);
}

// The fallback first: a table indexed by the encoding's value.
constexpr EncodingDescription kEncodings[] = {
    {
        .encoding = Encoding::kCp932,
        .name = "CP932",
        .labels = {"shift_jis", "cp932"},
        .mark = "",
        .recognises = nullptr,
        .recognises_damaged = nullptr,
        .recognises_at_escape = nullptr,
        .line_ends = "\r\n",
        .restate = nullptr,
        .prologue = "",
        .charset = "",
        .title = TitleToCp932,
        .reader = scan::Text::kCp932,
        .page_in_utf8 = false,
        .utf16 = 0,
    },
    {
        .encoding = Encoding::kUtf8,
        .name = "UTF-8",
        .labels = {"utf-8"},
        .mark = "\xEF\xBB\xBF",
        .recognises = IsUtf8Window,
        .recognises_damaged = IsDamagedUtf8Window,
        .recognises_at_escape = nullptr,
        .line_ends = "\r\n",
        .restate = nullptr,
        .prologue = "\xEF\xBB\xBF",
        .charset = "",
        .title = TitleToUtf8,
        .reader = scan::Text::kUtf8,
        .page_in_utf8 = true,
        .utf16 = 0,
    },
    {
        .encoding = Encoding::kEucJp,
        .name = "EUC-JP",
        .labels = {"euc-jp"},
        .mark = "",
        .recognises = IsEucJpWindow,
        .recognises_damaged = nullptr,
        .recognises_at_escape = nullptr,
        .line_ends = "\r\n",
        .restate = nullptr,
        .prologue = "",
        .charset = "EUC-JP",
        .title = TitleToEucJp,
        .reader = scan::Text::kEucJp,
        .page_in_utf8 = false,
        .utf16 = 0,
    },
    {
        .encoding = Encoding::kIso2022Jp,
        .name = "ISO-2022-JP",
        .labels = {"iso-2022-jp"},
        .mark = "",
        .recognises = nullptr,
        .recognises_damaged = nullptr,
        .recognises_at_escape = IsIso2022JpWindow,
        .line_ends = "\r\n",
        .restate = RestateIso2022Jp,
        .prologue = "",
        .charset = "ISO-2022-JP",
        .title = TitleToIso2022Jp,
        .reader = scan::Text::kIso2022Jp,
        .page_in_utf8 = false,
        .utf16 = 0,
    },
    // Notepad's "Unicode" and "Unicode big endian": known by the byte-order
    // mark alone, decoded into UTF-8 as they are read, and so converted.
    {
        .encoding = Encoding::kUtf16Le,
        .name = "UTF-16LE",
        .labels = {"utf-16le", "utf-16"},
        .mark = "\xFF\xFE",
        .recognises = nullptr,
        .recognises_damaged = nullptr,
        .recognises_at_escape = nullptr,
        .line_ends = "",
        .restate = nullptr,
        .prologue = "\xEF\xBB\xBF",
        .charset = "",
        .title = TitleToUtf8,
        .reader = scan::Text::kUtf8,
        .page_in_utf8 = true,
        .utf16 = kLittleEndian,
    },
    {
        .encoding = Encoding::kUtf16Be,
        .name = "UTF-16BE",
        .labels = {"utf-16be"},
        .mark = "\xFE\xFF",
        .recognises = nullptr,
        .recognises_damaged = nullptr,
        .recognises_at_escape = nullptr,
        .line_ends = "",
        .restate = nullptr,
        .prologue = "\xEF\xBB\xBF",
        .charset = "",
        .title = TitleToUtf8,
        .reader = scan::Text::kUtf8,
        .page_in_utf8 = true,
        .utf16 = kBigEndian,
    },
};

// EncodingForLabel lowers the user's letters but not the table's, so a capital in a label here
// would make that label impossible to match. The first label must not be empty either, because the
// other slots may be and are skipped.
constexpr bool LabelledInLowerCase() {
  for (std::size_t i = 0; i < std::size(kEncodings); ++i) {
    if (kEncodings[i].labels[0].empty()) return false;
    for (std::size_t j = 0; j < std::size(kEncodings[i].labels); ++j) {
      for (const char c : kEncodings[i].labels[j]) {
        if (c >= 'A' && c <= 'Z') return false;
      }
    }
  }
  return true;
}
static_assert(LabelledInLowerCase());

// Describe indexes the table with the enum's value and no search, so an entry added out of order
// would describe the wrong encoding. Entry 0 must have no test of its own, because DecideAt gives
// it whatever the others refuse.
constexpr bool IndexedByValue() {
  for (std::size_t i = 0; i < std::size(kEncodings); ++i) {
    if (static_cast<std::size_t>(kEncodings[i].encoding) != i) return false;
  }
  return kEncodings[0].recognises == nullptr;
}
static_assert(IndexedByValue());

}  // namespace

const EncodingDescription& Describe(Encoding encoding) { return kEncodings[static_cast<std::size_t>(encoding)]; }

std::span<const EncodingDescription> Encodings() { return kEncodings; }

// "Shift_JIS" is lowered to "shift_jis" and gives kCp932; "UTF-16" gives kUtf16Le, whose entry
// lists it. Unused label slots are empty and match nothing, so an empty `label` gives none.
std::optional<Encoding> EncodingForLabel(std::string_view label) {
  // ASCII's letters alone: a label is ASCII, whatever the locale.
  const auto same = [label](std::string_view known) {
    if (known.empty() || known.size() != label.size()) return false;
    for (std::size_t i = 0; i < label.size(); ++i) {
      const char c = label[i];
      if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != known[i]) return false;
    }
    return true;
  };
  for (const EncodingDescription& e : kEncodings) {
    for (const std::string_view known : e.labels) {
      if (same(known)) return e.encoding;
    }
  }
  return std::nullopt;
}

// The list follows the table's order: "shift_jis, cp932, utf-8, euc-jp" and so on.
std::string EncodingLabels() {
  std::string list;
  for (const EncodingDescription& e : kEncodings) {
    for (const std::string_view label : e.labels) {
      if (label.empty()) continue;
      list.append(list.empty() ? "" : ", ").append(label);
    }
  }
  return list;
}

ReadAt ReaderOf(std::string_view text) {
  return [text](std::uint64_t offset, char* buffer, std::size_t size) {
    if (offset >= text.size()) return std::size_t{0};
    const std::size_t n = std::min(size, static_cast<std::size_t>(text.size() - offset));
    std::memcpy(buffer, text.data() + offset, n);
    return n;
  };
}

std::size_t FirstHighByte(std::string_view bytes) {
  return scan::AsciiPrefix(reinterpret_cast<const scan::Byte*>(bytes.data()), bytes.size());
}

std::size_t FirstEscapeOrHighByte(std::string_view bytes) {
  return scan::PlainPrefix(reinterpret_cast<const scan::Byte*>(bytes.data()), bytes.size());
}

namespace {

// The window of the input at `first`, offered to each encoding that the
// first of `recognisers` gives a test for, then to each that the next does.
using Recogniser = bool (*)(std::string_view window);
std::optional<Encoding> Recognised(const ReadAt& read_at, std::uint64_t first,
                                   std::initializer_list<Recogniser EncodingDescription::*> recognisers) {
  // Not cleared: only what was read is looked at.
  const std::unique_ptr<char[]> window(new char[kDecisionWindow]);
  const std::string_view read(window.get(), read_at(first, window.get(), kDecisionWindow));
  for (Recogniser EncodingDescription::*const recogniser : recognisers) {
    for (const EncodingDescription& e : kEncodings) {
      if (e.*recogniser != nullptr && (e.*recogniser)(read)) return e.encoding;
    }
  }
  return std::nullopt;
}

}  // namespace

Encoding DecideAt(const ReadAt& read_at, std::uint64_t first) {
  return Recognised(read_at, first, {&EncodingDescription::recognises, &EncodingDescription::recognises_damaged})
      .value_or(kEncodings[0].encoding);
}

std::optional<Encoding> DecideAtEscape(const ReadAt& read_at, std::uint64_t first) {
  return Recognised(read_at, first, {&EncodingDescription::recognises_at_escape});
}

// An input shorter than the mark compares unequal and starts at 0: with UTF-8's three-byte mark,
// EF BB alone is text, while EF BB BF gives 3.
std::size_t TextStart(const ReadAt& read_at, Encoding encoding) {
  const std::string_view mark = Describe(encoding).mark;
  if (mark.empty()) return 0;
  char head[8];
  const std::size_t n = read_at(0, head, std::min(mark.size(), sizeof head));
  return std::string_view(head, n) == mark ? mark.size() : 0;
}

std::optional<Encoding> DecideEncoding(const ReadAt& read_at, std::uint64_t search) {
  constexpr std::size_t kChunk = 64 * 1024;
  const std::unique_ptr<char[]> buffer(new char[kChunk]);
  std::size_t got = read_at(0, buffer.get(), kChunk);
  for (const EncodingDescription& e : kEncodings) {
    if (!e.mark.empty() && std::string_view(buffer.get(), got).starts_with(e.mark)) return e.encoding;
  }
  // Until the first ESC or byte above 0x7F, an ESC counts; past it, only a
  // byte above 0x7F.
  bool escapes = true;
  std::size_t from = 0;
  for (std::uint64_t offset = 0;;) {
    const std::string_view rest(buffer.get() + from, got - from);
    const std::size_t first = from + (escapes ? FirstEscapeOrHighByte(rest) : FirstHighByte(rest));
    if (offset + first >= search) return std::nullopt;
    if (first < got && buffer[first] == kEscape) {
      if (const std::optional<Encoding> e = DecideAtEscape(read_at, offset + first)) return e;
      escapes = false;
      from = first + 1;
      continue;
    }
    if (first < got) return DecideAt(read_at, offset + first);
    if (got < kChunk) return kEncodings[0].encoding;  // the input's end
    offset += got;
    from = 0;
    got = read_at(offset, buffer.get(), kChunk);
  }
}

// Only a forced UTF-16 causes a read. "utf-16" means little-endian, but an input that begins FE FF
// turns it into kUtf16Be; without either mark, or with fewer than two bytes, the forced order
// stays.
Encoding ByItsMark(const ReadAt& read_at, Encoding forced) {
  if (Describe(forced).utf16 == 0) return forced;
  char head[2];
  const std::string_view mark(head, read_at(0, head, 2));
  for (const Encoding e : {Encoding::kUtf16Le, Encoding::kUtf16Be}) {
    if (mark == Describe(e).mark) return e;
  }
  return forced;
}

Encoding DecideText(const ReadText& read_at, std::optional<Encoding> encoding) {
  return encoding ? ByItsMark(read_at, *encoding) : DecideEncoding(read_at).value_or(kEncodings[0].encoding);
}

DecidedSource::DecidedSource(ByteSource& source, std::optional<Encoding> forced) : source_(source) {
  const auto read_at = [this](std::uint64_t offset, char* buffer, std::size_t size) {
    // Reads on until the bytes asked for are held, or the input ends.
    while (!ended_ && ahead_size_ < offset + size) {
      if (ahead_size_ == ahead_capacity_) {
        const std::size_t capacity = std::max<std::size_t>(2 * ahead_capacity_, 4096);
        std::unique_ptr<char[]> grown(new char[capacity]);
        if (ahead_size_ > 0) std::memcpy(grown.get(), ahead_.get(), ahead_size_);
        ahead_ = std::move(grown);
        ahead_capacity_ = capacity;
      }
      const std::size_t n = source_.Read(ahead_.get() + ahead_size_, ahead_capacity_ - ahead_size_);
      ahead_size_ += n;
      ended_ = n == 0;
    }
    if (offset >= ahead_size_) return std::size_t{0};
    const std::size_t n = std::min(size, static_cast<std::size_t>(ahead_size_ - offset));
    std::memcpy(buffer, ahead_.get() + offset, n);
    return n;
  };
  encoding_ = forced ? ByItsMark(read_at, *forced) : DecideEncoding(read_at, kStreamLookahead).value_or(kEncodings[0].encoding);
  given_ = TextStart(read_at, encoding_);
  if (!forced) {
    char last;
    read_at(kContentHead - 1, &last, 1);
    content_ = ContentOf(std::string_view(ahead_.get(), std::min(ahead_size_, kContentHead)));
  }
}

// A call never joins kept bytes with new ones: it may return fewer than `size` where the kept ones
// run out, and that is not the end.
std::size_t DecidedSource::Read(char* buffer, std::size_t size) {
  if (given_ < ahead_size_) {
    const std::size_t n = std::min(size, ahead_size_ - given_);
    std::memcpy(buffer, ahead_.get() + given_, n);
    given_ += n;
    // The memory is released as soon as it is used up, and the zeros send later calls to the
    // source.
    if (given_ == ahead_size_) {
      ahead_.reset();
      ahead_size_ = ahead_capacity_ = given_ = 0;
    }
    return n;
  }
  // A source that has reported its end is not read again.
  return ended_ ? 0 : source_.Read(buffer, size);
}

}  // namespace marbrook
