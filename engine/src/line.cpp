#include "marbrook/line.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "marbrook/document.h"
#include "marbrook/engine.h"
#include "scan.h"

namespace marbrook {
namespace {

using scan::Byte;

constexpr std::array<bool, 256> MakeTable(bool (*test)(unsigned)) {
  std::array<bool, 256> t{};
  for (unsigned b = 0; b < 256; ++b) t[b] = test(b);
  return t;
}
constexpr std::array<bool, 256> kLead = MakeTable([](unsigned b) { return scan::IsLeadByte(b); });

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

enum ActionKind : std::uint8_t { kReplace, kLineEnd, kColon };

// What a stop byte becomes. The text is padded to 8 bytes for AppendShort.
struct Action {
  char text[8];
  std::uint8_t length;
  ActionKind kind;
};

constexpr std::array<Action, 256> MakeActions() {
  std::array<Action, 256> t{};
  const auto set = [&t](unsigned b, std::string_view text, ActionKind kind) {
    for (std::size_t i = 0; i < text.size(); ++i) t[b].text[i] = text[i];
    t[b].length = static_cast<std::uint8_t>(text.size());
    t[b].kind = kind;
  };
  set('<', "&lt;", kReplace);
  set('>', "&gt;", kReplace);
  set('&', "&amp;", kReplace);
  set('\r', "<br>\r\n", kLineEnd);
  set(':', "", kColon);
  for (unsigned b = 0xA1; b <= 0xDF; ++b) set(b, std::string_view(kWide[b - 0xA1], 2), kReplace);
  return t;
}
constexpr std::array<Action, 256> kActions = MakeActions();

// A scheme is recognised at its ":", by the letters before it.
struct Scheme {
  std::string_view name;     // the letters before ":"
  std::string_view slashes;  // what must follow ":"
  std::string_view whole;
};
constexpr Scheme kHttp{"http", "//", "http://"}, kFtp{"ftp", "//", "ftp://"}, kFile{"file", "//", "file://"},
    kNews{"news", "", "news:"}, kMailto{"mailto", "", "mailto:"};
constexpr std::size_t kLongestName = 6;

constexpr bool IsNameLetter(Byte b) { return b >= 'a' && b <= 'z'; }

// For the few bytes of a scheme, cheaper than a call to memcmp.
inline bool StartsWith(const Byte* p, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (p[i] != static_cast<Byte>(text[i])) return false;
  }
  return true;
}

// Converts lines of the input. Only the bytes that the scan reports need a
// decision; the runs between them are copied as they are. Character
// boundaries (see scan.h) matter at a kana byte, which the scan settles, and
// at the first letter of a scheme, settled here. The run of lead bytes before
// a byte never reaches back past the last stop byte, which is no lead; across
// a buffer edge it is carried as `parity_`.
class BodyScan {
 public:
  BodyScan(OutputFile& out, InputFile& in)
      : out_(out), in_(in), block_stops_(scan::BlockStops()), url_end_(scan::UrlEnd()) {}

  void Run(bool one_line) {
    Sync();
    line_mark_ = out_.Total();
    for (;;) {
      const Byte* s = NextStop();
      if (s == end_) {
        if (Refill()) continue;
        Copy(end_);
        // The end of the input ends a line that has begun: every character
        // writes something.
        if (out_.Total() != line_mark_) EndLine();
        break;
      }
      // Most stops only put a short text in place of one byte, or of CR LF:
      // taken from a table, with as few branches as the processor must guess.
      const Action& action = kActions[*s];
      if (action.kind == kColon) {
        Colon(s);
        continue;
      }
      Copy(s);
      const bool line_end = action.kind == kLineEnd;
      if (line_end && s + 1 == end_) {
        // Whether an LF follows is in the next read.
        p_ = s + 1;
        if (Ensure(1) && *p_ == '\n') ++p_;
      } else {
        p_ = s + 1 + (line_end && s[1] == '\n');
      }
      out_.AppendShort(action.text, action.length);
      parity_ = false;
      line_mark_ = line_end ? out_.Total() : line_mark_;
      if (line_end && one_line) {
        in_.Advance(reinterpret_cast<const char*>(p_));
        return;
      }
    }
    in_.Advance(reinterpret_cast<const char*>(p_));
  }

 private:
  void Sync() {
    p_ = reinterpret_cast<const Byte*>(in_.cur());
    end_ = reinterpret_cast<const Byte*>(in_.end());
    block_ = nullptr;
  }

  // The first stop byte at or after p_. A block's stops stay valid for every
  // p_ within it: p_ always follows a byte that is no lead, and the runs of
  // lead bytes after it do not depend on what came before.
  const Byte* NextStop() {
    const Byte* from = p_;
    bool odd = parity_;
    // No block (null) gives an offset far beyond 64.
    const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(p_) - reinterpret_cast<std::uintptr_t>(block_);
    if (offset < 64) {
      const std::uint64_t ahead = stops_ & (~0ULL << offset);
      if (ahead != 0) return block_ + __builtin_ctzll(ahead);
      from = block_ + 64;
      odd = block_end_odd_;
    }
    while (end_ - from >= 64) {
      block_ = from;
      stops_ = block_stops_(from, odd);
      block_end_odd_ = odd;
      if (stops_ != 0) return from + __builtin_ctzll(stops_);
      from += 64;
    }
    block_ = nullptr;
    return scan::FindStopTail(from, end_, odd);
  }

  // Makes n bytes from p_ on available; everything before p_ is written.
  bool Ensure(std::size_t n) {
    if (static_cast<std::size_t>(end_ - p_) >= n) return true;
    in_.Advance(reinterpret_cast<const char*>(p_));
    const bool ok = in_.Ensure(n);
    Sync();
    return ok;
  }

  void Copy(const Byte* to) {
    out_.AppendRun(reinterpret_cast<const char*>(p_), static_cast<std::size_t>(to - p_));
    p_ = to;
  }

  void EndLine() {
    out_.Append("<br>\r\n", 6);
    line_mark_ = out_.Total();
    parity_ = false;
  }

  // Whether the lead bytes just before q, back to the segment start p_,
  // and the run carried in from before p_ are odd in number.
  bool OddLeadRunBefore(const Byte* q) const {
    const Byte* r = q;
    while (r > p_ && kLead[r[-1]]) --r;
    const bool odd = ((q - r) & 1) != 0;
    return r == p_ ? odd != parity_ : odd;
  }

  // No stop byte lies in [p_, end_): write it and read on. The letters at the
  // end may begin a scheme whose ":" is still to come, so they stay, and the
  // lead run before them is carried.
  bool Refill() {
    const Byte* keep = end_;
    while (keep > p_ && static_cast<std::size_t>(end_ - keep) < kLongestName && IsNameLetter(keep[-1])) --keep;
    const bool parity = OddLeadRunBefore(keep);
    Copy(keep);
    parity_ = parity;
    return Ensure(static_cast<std::size_t>(end_ - p_) + 1);
  }

  // The scheme whose letters end just before the ":" at c, if they lie in
  // this segment and begin a character.
  const Scheme* SchemeBefore(const Byte* c) const {
    if (c == p_) return nullptr;
    const Scheme* scheme = nullptr;
    switch (c[-1]) {
      case 'p': scheme = c - p_ >= 3 && c[-3] == 'f' ? &kFtp : &kHttp; break;
      case 'e': scheme = &kFile; break;
      case 's': scheme = &kNews; break;
      case 'o': scheme = &kMailto; break;
      default: return nullptr;
    }
    const std::size_t n = scheme->name.size();
    const Byte* first = c - n;
    if (static_cast<std::size_t>(c - p_) < n || !StartsWith(first, scheme->name)) return nullptr;
    return OddLeadRunBefore(first) ? nullptr : scheme;
  }

  void Colon(const Byte* c) {
    const Scheme* scheme = SchemeBefore(c);
    Copy(c);
    parity_ = false;
    if (scheme == nullptr) {
      ++p_;
      out_.Append(':');
      return;
    }
    const std::size_t need = 1 + scheme->slashes.size();
    const bool in_place = static_cast<std::size_t>(end_ - c) >= need;
    if (!Ensure(need) || !StartsWith(p_ + 1, scheme->slashes)) {
      ++p_;
      out_.Append(':');
      return;
    }
    out_.TakeBack(scheme->name.size());
    const Byte* run_end = url_end_(p_ + need, end_);
    if (in_place && run_end < end_) {
      // The whole address lies in the buffer, its letters included.
      const Byte* first = c - scheme->name.size();
      p_ = run_end;
      EmitAnchor(std::string_view(reinterpret_cast<const char*>(first), static_cast<std::size_t>(run_end - first)));
      return;
    }
    std::string& address = out_.scratch();
    address.assign(scheme->whole);
    p_ += need;
    for (;;) {
      const Byte* run = p_;
      p_ = url_end_(p_, end_);
      address.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p_ - run));
      if (p_ < end_ || !Ensure(1)) break;
    }
    EmitAnchor(address);
  }

  void EmitAnchor(std::string_view address) {
    out_.Append("<a href=\"", 9);
    out_.Append(address);
    out_.Append("\">", 2);
    out_.Append(address);
    out_.Append("</a>", 4);
  }

  OutputFile& out_;
  InputFile& in_;
  const scan::BlockStopsFn block_stops_;
  const scan::UrlEndFn url_end_;
  const Byte* block_ = nullptr;  // the last block scanned, with its stops
  std::uint64_t stops_ = 0;
  bool block_end_odd_ = false;
  const Byte* p_ = nullptr;  // the segment start: everything before it is written
  const Byte* end_ = nullptr;
  bool parity_ = false;  // an odd run of lead bytes ends just before p_
  std::uint64_t line_mark_ = 0;  // the output's size where this line began
};

}  // namespace

bool IsUrlChar(CharCode c) { return c >= 0 && scan::IsUrlByte(static_cast<unsigned>(c)); }

bool IsHalfKana(CharCode c) { return c >= 161 && c <= 223; }

bool IsUrlScheme(std::string_view text) {
  for (std::string_view scheme : kSchemes) {
    if (text.substr(0, scheme.size()) == scheme) return true;
  }
  return false;
}

std::size_t UrlLength(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && scan::IsUrlByte(static_cast<Byte>(text[n]))) ++n;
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

void ConvertLine(OutputFile& out, InputFile& in) { BodyScan(out, in).Run(true); }

void ConvertBody(OutputFile& out, InputFile& in) { BodyScan(out, in).Run(false); }

}  // namespace marbrook
