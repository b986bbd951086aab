#include "marbrook/line.h"

#include <array>
#include <cstdint>

#include "marbrook/engine.h"

namespace marbrook {
namespace {

using Byte = unsigned char;

// What the scan must decide at a byte. Everything else is copied as it is.
// "<", ">", "&", CR and ":" lie below 0x40, so none of them can be the
// second byte of a double-byte character: they are found without tracking
// character boundaries. Only leads and half-width kana need that.
enum Class : std::uint8_t { kPlain, kLt, kGt, kAmp, kCr, kColon, kLead, kKana };

constexpr bool IsLeadByte(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
constexpr bool IsTrailByte(unsigned b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }
constexpr bool IsUrlByte(unsigned b) { return b > 32 && b <= 126 && b != 34 && b != 60 && b != 62; }

constexpr std::array<Class, 256> MakeClasses() {
  std::array<Class, 256> t{};
  for (unsigned b = 0; b < 256; ++b) {
    if (IsLeadByte(b)) t[b] = kLead;
    else if (b >= 0xA1 && b <= 0xDF) t[b] = kKana;
  }
  t['<'] = kLt;
  t['>'] = kGt;
  t['&'] = kAmp;
  t['\r'] = kCr;
  t[':'] = kColon;
  return t;
}
constexpr std::array<Class, 256> kClass = MakeClasses();

constexpr std::array<bool, 256> MakeUrlBytes() {
  std::array<bool, 256> t{};
  for (unsigned b = 0; b < 256; ++b) t[b] = IsUrlByte(b);
  return t;
}
constexpr std::array<bool, 256> kUrl = MakeUrlBytes();

// Full-width forms of 0xA1 to 0xDF, in CP932.
constexpr char kWide[63][3] = {
    "\x81\x42", "\x81\x75", "\x81\x76", "\x81\x41", "\x81\x45", "\x83\x92", "\x83\x40", "\x83\x42",
    "\x83\x44", "\x83\x46", "\x83\x48", "\x83\x83", "\x83\x85", "\x83\x87", "\x83\x62", "\x81\x5b",
    "\x83\x41", "\x83\x43", "\x83\x45", "\x83\x47", "\x83\x49", "\x83\x4a", "\x83\x4c", "\x83\x4e",
    "\x83\x50", "\x83\x52", "\x83\x54", "\x83\x56", "\x83\x58", "\x83\x5a", "\x83\x5c", "\x83\x5e",
    "\x83\x60", "\x83\x63", "\x83\x65", "\x83\x67", "\x83\x69", "\x83\x6a", "\x83\x6b", "\x83\x6c",
    "\x83\x6d", "\x83\x6e", "\x83\x71", "\x83\x74", "\x83\x77", "\x83\x7a", "\x83\x7d", "\x83\x7e",
    "\x83\x80", "\x83\x81", "\x83\x82", "\x83\x84", "\x83\x86", "\x83\x88", "\x83\x89", "\x83\x8a",
    "\x83\x8b", "\x83\x8c", "\x83\x8d", "\x83\x8f", "\x83\x93", "\x81\x4a", "\x81\x4b",
};

// A scheme is recognised at its ":", by the letters just written before it.
struct Scheme {
  std::string_view name;     // the letters before ":"
  std::string_view slashes;  // what must follow ":"
  std::string_view whole;
};
constexpr Scheme kSchemeParts[] = {
    {"http", "//", "http://"}, {"ftp", "//", "ftp://"}, {"file", "//", "file://"},
    {"news", "", "news:"},     {"mailto", "", "mailto:"},
};

// One line's scan over the input buffer. Offsets count bytes from the start
// of the line, so that they survive the buffer being refilled.
class LineScan {
 public:
  LineScan(OutputFile& out, InputFile& in) : out_(out), in_(in) { Sync(); }

  void Run() {
    for (;;) {
      const Byte* run = p_;
      while (p_ < end_ && kClass[*p_] == kPlain) ++p_;
      if (p_ != run) out_.Append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p_ - run));
      if (p_ == end_) {
        if (!Ensure(1)) break;  // the end of the input ends the last line
        continue;
      }
      switch (kClass[*p_]) {
        case kLt: out_.Append("&lt;"); ++p_; break;
        case kGt: out_.Append("&gt;"); ++p_; break;
        case kAmp: out_.Append("&amp;"); ++p_; break;
        case kCr:
          ++p_;
          if ((p_ < end_ || Ensure(1)) && *p_ == '\n') ++p_;
          Finish();
          return;
        case kLead: Lead(); break;
        case kKana:
          out_.Append(kWide[*p_ - 0xA1], 2);
          ++p_;
          singles_from_ = Offset(p_);
          break;
        case kColon: Colon(); break;
        case kPlain: break;  // not reached: plain bytes were copied above
      }
    }
    Finish();
  }

 private:
  std::uint64_t Offset(const Byte* q) const { return base_ + static_cast<std::uint64_t>(q - origin_); }

  void Sync() {
    p_ = reinterpret_cast<const Byte*>(in_.cur());
    end_ = reinterpret_cast<const Byte*>(in_.end());
    origin_ = p_;
  }

  bool Ensure(std::size_t n) {
    if (static_cast<std::size_t>(end_ - p_) >= n) return true;
    base_ = Offset(p_);
    in_.Advance(reinterpret_cast<const char*>(p_));
    const bool ok = in_.Ensure(n);
    Sync();
    return ok;
  }

  void Finish() {
    in_.Advance(reinterpret_cast<const char*>(p_));
    out_.Append("<br>\r\n", 6);
  }

  // A lead byte with its trail is one character; without one it stands alone.
  void Lead() {
    if (Ensure(2) && IsTrailByte(p_[1])) {
      out_.Append(reinterpret_cast<const char*>(p_), 2);
      p_ += 2;
      singles_from_ = Offset(p_);
    } else {
      out_.Append(static_cast<char>(*p_));
      ++p_;
    }
  }

  void Colon() {
    const Scheme* scheme = FindSchemeName();
    if (scheme == nullptr || !Ensure(1 + scheme->slashes.size()) ||
        std::string_view(reinterpret_cast<const char*>(p_) + 1, scheme->slashes.size()) != scheme->slashes) {
      out_.Append(':');
      ++p_;
      return;
    }
    out_.TakeBack(scheme->name.size());
    p_ += 1 + scheme->slashes.size();
    std::string& address = out_.scratch();
    address.assign(scheme->whole);
    for (;;) {
      const Byte* run = p_;
      while (p_ < end_ && kUrl[*p_]) ++p_;
      address.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p_ - run));
      if (p_ < end_ || !Ensure(1)) break;
    }
    out_.Append("<a href=\"");
    out_.Append(address);
    out_.Append("\">");
    out_.Append(address);
    out_.Append("</a>");
  }

  // The scheme whose letters end just before the ":" at p_. They must be
  // single-byte characters of this line: ド is 0x83 0x68, and its 0x68 is no "h".
  // Single-byte characters other than letters never leave a letter as the
  // last byte they write, so the letters written are the letters read.
  const Scheme* FindSchemeName() const {
    const std::uint64_t colon = Offset(p_);
    for (const Scheme& s : kSchemeParts) {
      if (colon >= singles_from_ + s.name.size() && out_.Tail(s.name.size()) == s.name) return &s;
    }
    return nullptr;
  }

  OutputFile& out_;
  InputFile& in_;
  const Byte* p_ = nullptr;
  const Byte* end_ = nullptr;
  const Byte* origin_ = nullptr;  // the buffer position whose offset is base_
  std::uint64_t base_ = 0;
  std::uint64_t singles_from_ = 0;  // where the run of single-byte characters began
};

}  // namespace

bool IsUrlChar(CharCode c) { return c > 32 && c <= 126 && c != 34 && c != 60 && c != 62; }

bool IsHalfKana(CharCode c) { return c >= 161 && c <= 223; }

bool IsUrlScheme(std::string_view text) {
  for (std::string_view scheme : kSchemes) {
    if (text.substr(0, scheme.size()) == scheme) return true;
  }
  return false;
}

std::size_t UrlLength(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && kUrl[static_cast<Byte>(text[n])]) ++n;
  return n;
}

std::string MakeAnchor(std::string_view address) {
  std::string anchor = "<a href=\"";
  anchor += address;
  anchor += "\">";
  anchor += address;
  anchor += "</a>";
  return anchor;
}

std::string_view WideKana(unsigned char half) {
  return (half >= 0xA1 && half <= 0xDF) ? std::string_view(kWide[half - 0xA1], 2) : std::string_view();
}

void ConvertLine(OutputFile& out, InputFile& in) { LineScan(out, in).Run(); }

}  // namespace marbrook
