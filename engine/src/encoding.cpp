#include "encoding.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "eucjp.h"
#include "scan/iso2022jp/rules.h"
#include "scan/scan.h"
#include "title.h"
#include "utf8.h"

namespace marbrook {

namespace {

bool IsIso2022JpWindow(std::string_view window) { return scan::iso2022jp::IsWindow(window); }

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

// The fallback first: a table indexed by the encoding's value.
constexpr EncodingDescription kEncodings[] = {
    {
        .encoding = Encoding::kCp932,
        .name = "CP932",
        .labels = {"shift_jis", "cp932"},
        .mark = "",
        .recognises = nullptr,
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

// The window of the input at `first`, offered to each encoding that
// `recogniser` gives a test for.
using Recogniser = bool (*)(std::string_view window);
std::optional<Encoding> Recognised(const ReadAt& read_at, std::uint64_t first,
                                   Recogniser EncodingDescription::*recogniser) {
  // Not cleared: only what was read is looked at.
  const std::unique_ptr<char[]> window(new char[kDecisionWindow]);
  const std::string_view read(window.get(), read_at(first, window.get(), kDecisionWindow));
  for (const EncodingDescription& e : kEncodings) {
    if (e.*recogniser != nullptr && (e.*recogniser)(read)) return e.encoding;
  }
  return std::nullopt;
}

}  // namespace

Encoding DecideAt(const ReadAt& read_at, std::uint64_t first) {
  return Recognised(read_at, first, &EncodingDescription::recognises).value_or(kEncodings[0].encoding);
}

std::optional<Encoding> DecideAtEscape(const ReadAt& read_at, std::uint64_t first) {
  return Recognised(read_at, first, &EncodingDescription::recognises_at_escape);
}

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

std::size_t DecidedSource::Read(char* buffer, std::size_t size) {
  if (given_ < ahead_size_) {
    const std::size_t n = std::min(size, ahead_size_ - given_);
    std::memcpy(buffer, ahead_.get() + given_, n);
    given_ += n;
    if (given_ == ahead_size_) {
      ahead_.reset();
      ahead_size_ = ahead_capacity_ = given_ = 0;
    }
    return n;
  }
  return ended_ ? 0 : source_.Read(buffer, size);
}

}  // namespace marbrook
