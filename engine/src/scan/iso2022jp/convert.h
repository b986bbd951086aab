#pragma once

// The conversion of ISO-2022-JP text, for every kernel: each kernel's unit
// includes it with its own two searches, so everything here has internal
// linkage. Unlike the other encodings, a byte means what the set in force
// makes it, so the text is taken a run of one set at a time:
//   ASCII, JIS-Roman  stop at "<", ">", "&", ":", CR, LF, ESC, SO, SI and a
//                     byte above 0x7F (`Find::SingleByteStop`);
//   two-byte sets     stop at any byte that is no character's
//                     (`Find::PairStop`: outside 0x21-0x7E);
//   half-width kana   byte by byte: rare in real text;
//   JIS X 0212        a pair at a time, each written as a reference.
// Text changes its set every few characters, so where a kernel can
// (`Find::kClassifies`), `Find::Classify` finds both kinds of stop in 64
// bytes at once, and the runs within them are read off the two masks.
// The page tracks its own set: a designation of the input writes nothing,
// and the page designates a set only before a character of it. Entities
// and links are written in ASCII, and every page line ends in ASCII, so that
// each line decodes on its own and a line's state is that of the input.
// A byte that no set takes is copied as it is and changes no set; one that
// the half-width katakana or JIS X 0212 lack is copied in ASCII, where it
// stands for itself, and not taken for the first byte of a pair.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "buffers.h"
#include "scan/generic/rules.h"
#include "scan/generic/schemes.h"
#include "scan/iso2022jp/rules.h"
#include "scan/scan.h"

namespace marbrook::scan {
namespace {

// Texts padded to 8 bytes, each written in one move: the designations by
// set, and a line's end.
struct Short {
  char text[8];
  std::size_t length;
};
constexpr Short MakeShort(std::string_view text) {
  Short s{};
  for (std::size_t i = 0; i < text.size(); ++i) s.text[i] = text[i];
  s.length = text.size();
  return s;
}
constexpr std::array<Short, 6> MakeDesignationTexts() {
  std::array<Short, 6> t{};
  for (const iso2022jp::Designation& d : iso2022jp::kDesignations) t[static_cast<std::size_t>(d.set)] = MakeShort(d.bytes);
  return t;
}
constexpr std::array<Short, 6> kDesignationTexts = MakeDesignationTexts();
constexpr Short kLineBreakText = MakeShort(kLineBreak);
constexpr Short kLessThanText = MakeShort(Escaped('<'));
constexpr Short kGreaterThanText = MakeShort(Escaped('>'));
constexpr Short kAmpersandText = MakeShort(Escaped('&'));
constexpr bool IsSpecial(unsigned b) { return b == '<' || b == '>' || b == '&'; }
constexpr const Short& EntityOf(unsigned b) {
  return b == '<' ? kLessThanText : b == '>' ? kGreaterThanText : kAmpersandText;
}

template <class Find>
class Iso2022JpScan {
 public:
  using Set = iso2022jp::Set;

  Iso2022JpScan(OutputFile& out, InputFile& in) : out_(out), in_(in) {}

  void Run() {
    Sync();
    const bool blocks = Find::kClassifies;
    for (bool more = true; more;) {
      if (blocks) Blocks();
      const Set set = shifted_ ? Set::kHalfKana : designated_;
      if (iso2022jp::IsSingleByteSet(set)) {
        more = SingleBytes(set);
      } else if (set == Set::kHalfKana) {
        more = Kana();
      } else if (set == Set::kJisX0212) {
        more = Supplementary();
      } else {
        more = Pairs(set);
      }
    }
    if (line_begun_) EndLine();
    in_.Advance(reinterpret_cast<const char*>(at_));
  }

 private:
  // Input that Blocks() may read from a block's start: the block, a move of
  // 64 from its last byte, and a designation or CR LF begun in it.
  static constexpr std::ptrdiff_t kBlockAhead = 2 * 64 + iso2022jp::kLongestDesignation;
  // Output it may write for a block: for each byte at most a designation and
  // a line break, then a move's overrun.
  static constexpr std::size_t kBlockRoom = 64 * (iso2022jp::kLongestDesignation + 6) + 64 + 8;

  // The common case, 64 bytes at a time while the input holds well more
  // than one: the runs of a two-byte set and of ASCII or JIS-Roman, their
  // designations, entities and line ends, in moves of a fixed size into room
  // reserved for a block, with the state in locals. It leaves everything
  // else (a ":", the half-width katakana, a shift, bad input) to the code
  // below, from the cursor, which takes one stop and comes back.
  void Blocks() {
    if constexpr (Find::kClassifies) {
      if (shifted_ || !iso2022jp::IsPageSet(designated_)) return;
      const Byte* at = at_;
      Set set = designated_, page = page_;
      bool begun = line_begun_;
      char* to = nullptr;
      const auto enter = [&](Set s) {
        if (s == page) return;
        const Short& d = kDesignationTexts[static_cast<std::size_t>(s)];
        std::memcpy(to, d.text, 8);
        to += d.length;
        page = s;
      };
      // The n bytes at `from` (n <= 64), which must be followed by 64 - n more.
      const auto copy = [&](const Byte* from, std::size_t n) {
        if (n == 0) return;
        enter(set);
        std::memcpy(to, from, 64);
        to += n;
        begun = true;
      };
      bool leave = false;
      while (!leave && end_ - at >= kBlockAhead) {
        const Byte* const block = at;
        std::uint64_t single, pairs;
        Find::Classify(block, single, pairs);
        std::size_t done = 0;  // the block's bytes before this are written
        to = out_.Reserve(kBlockRoom);
        for (;;) {
          const bool two = iso2022jp::IsTwoByteSet(set);
          const std::uint64_t stops = (two ? pairs : single) & (~0ULL << done);
          if (stops == 0) {
            // The rest is one run; in a two-byte set an odd byte at its end
            // goes on into the next block, and so do letters at the end of
            // ASCII, which may begin a scheme whose ":" is still to come.
            std::size_t n = (64 - done) & ~std::size_t{two};
            for (std::size_t kept = 0; !two && kept < kLongestSchemeLetters && n > 0 && IsSchemeLetter(block[done + n - 1]);
                 ++kept) {
              --n;
            }
            copy(block + done, n);
            at = block + done + n;
            break;
          }
          const auto i = static_cast<std::size_t>(__builtin_ctzll(stops));
          const Byte* const stop = block + i;
          const std::size_t n = i - done;
          if (!two && *stop == ':') {
            // The code below finds the scheme's letters before it.
            at = block + done;
            leave = true;
            break;
          }
          if (two && (n & 1) != 0) {
            // A byte without its pair.
            copy(block + done, n - 1);
            at = stop - 1;
            leave = true;
            break;
          }
          copy(block + done, n);
          const unsigned b = *stop;
          std::size_t length = 1;
          if (b == '\r' || b == '\n') {
            enter(Set::kAscii);
            std::memcpy(to, kLineBreakText.text, 8);
            to += kLineBreakText.length;
            begun = false;
            length += b == '\r' && stop[1] == '\n';
          } else if (b == iso2022jp::kEsc) {
            const iso2022jp::Parsed d = iso2022jp::ParseDesignation(
                std::string_view(reinterpret_cast<const char*>(stop), iso2022jp::kLongestDesignation));
            if (d.length == 0 || !iso2022jp::IsPageSet(d.set)) {
              at = stop;
              leave = true;
              break;
            }
            set = d.set;
            begun = true;
            length = d.length;
          } else if (!two && IsSpecial(b)) {
            enter(Set::kAscii);
            const Short& e = EntityOf(b);
            std::memcpy(to, e.text, 8);
            to += e.length;
            begun = true;
          } else {
            at = stop;
            leave = true;
            break;
          }
          done = i + length;
          if (done >= 64) {
            at = block + done;
            break;
          }
        }
        out_.Commit(to);
      }
      at_ = at;
      designated_ = set;
      page_ = page;
      line_begun_ = begun;
    }
  }

  // Whether Blocks() may take over again: the stop-by-stop code below
  // returns to it after each stop where it may.
  bool BlocksMayGoOn() const { return Find::kClassifies && end_ - at_ >= kBlockAhead; }

  // Each run of a set returns true where the set may have changed, or
  // Blocks() may go on, false at the input's end.

  // The first stop from the cursor on, for a two-byte set or for a
  // single-byte one, or end_.
  template <bool kPairs>
  const Byte* NextStop() {
    if constexpr (!Find::kClassifies) {
      return kPairs ? Find::PairStop(at_, end_) : Find::SingleByteStop(at_, end_);
    } else {
      const Byte* from = at_;
      // No block (null) gives an offset far beyond 64.
      const std::uintptr_t offset =
          reinterpret_cast<std::uintptr_t>(at_) - reinterpret_cast<std::uintptr_t>(held_.start);
      if (offset < 64) {
        const std::uint64_t ahead = (kPairs ? held_.pairs : held_.single) & (~0ULL << offset);
        if (ahead != 0) return held_.start + __builtin_ctzll(ahead);
        from = held_.start + 64;
      }
      while (end_ - from >= 64) {
        held_.start = from;
        Find::Classify(from, held_.single, held_.pairs);
        const std::uint64_t stops = kPairs ? held_.pairs : held_.single;
        if (stops != 0) return from + __builtin_ctzll(stops);
        from += 64;
      }
      held_.start = nullptr;
      return kPairs ? Find::PairStop(from, end_) : Find::SingleByteStop(from, end_);
    }
  }

  bool SingleBytes(Set set) {
    for (;;) {
      const Byte* const stop = NextStop<false>();
      if (stop == end_) {
        // Letters at the end may begin a scheme whose ":" is still to come.
        const Byte* keep = end_;
        while (keep > at_ && static_cast<std::size_t>(end_ - keep) < kLongestSchemeLetters &&
               IsSchemeLetter(keep[-1])) {
          --keep;
        }
        Text(set, keep);
        if (!Ensure(static_cast<std::size_t>(end_ - at_) + 1)) {
          Text(set, end_);
          return false;
        }
        continue;
      }
      const unsigned b = *stop;
      if (b == ':') {
        Colon(set, stop);
        if (BlocksMayGoOn()) return true;
        continue;
      }
      Text(set, stop);
      if (IsSpecial(b)) {
        Entity();
      } else if (b > 0x7F) {
        Stray();
      } else if (Shared()) {
        return true;
      }
      if (BlocksMayGoOn()) return true;
    }
  }

  bool Pairs(Set set) {
    for (;;) {
      const Byte* const stop = NextStop<true>();
      const auto n = static_cast<std::size_t>(stop - at_);
      Text(set, at_ + (n & ~std::size_t{1}));
      if (stop == end_) {
        // A first byte whose second is still to be read.
        if (!Ensure(static_cast<std::size_t>(end_ - at_) + 1)) {
          if (at_ < end_) Unpaired();
          return false;
        }
        continue;
      }
      if ((n & 1) != 0) Unpaired();
      if (IsShared(*at_)) {
        if (Shared()) return true;
      } else {
        Stray();
      }
      if (BlocksMayGoOn()) return true;
    }
  }

  bool Kana() {
    for (;;) {
      if (at_ == end_ && !Ensure(1)) return false;
      const unsigned b = *at_;
      if (iso2022jp::IsKanaByte(b)) {
        Enter(Set::kJis1983);
        out_.Append(iso2022jp::kFullWidth[b - 0x21].data(), 2);
        Took(1);
      } else if (IsShared(b)) {
        if (Shared()) return true;
      } else {
        Lost();
      }
    }
  }

  // Pairs of JIS X 0212, which the page writes as references.
  bool Supplementary() {
    for (;;) {
      const Byte* const stop = NextStop<true>();
      const auto n = static_cast<std::size_t>(stop - at_);
      References(at_ + (n & ~std::size_t{1}));
      if (stop == end_) {
        // A first byte whose second is still to be read.
        if (!Ensure(static_cast<std::size_t>(end_ - at_) + 1)) {
          if (at_ < end_) Lost();
          return false;
        }
        continue;
      }
      if ((n & 1) != 0) Lost();
      if (IsShared(*at_)) {
        if (Shared()) return true;
      } else {
        Lost();
      }
    }
  }

  // The pairs from the cursor to `to`: a character as its reference, a pair
  // that the set lacks byte by byte.
  void References(const Byte* to) {
    if (to == at_) return;
    Enter(Set::kAscii);
    while (at_ < to) {
      const char32_t code = iso2022jp::Jis0212(at_[0], at_[1]);
      if (code == 0) {
        Lost();
        Lost();
        continue;
      }
      char text[16];
      out_.Append(text, Reference(code, text));
      at_ += 2;
    }
    line_begun_ = true;
  }

  static bool IsShared(unsigned b) {
    return b == '\r' || b == '\n' || b == iso2022jp::kEsc || b == iso2022jp::kShiftOut || b == iso2022jp::kShiftIn;
  }

  // At a byte that means the same in every set. Returns true where the set
  // may have changed.
  bool Shared() {
    const unsigned b = *at_;
    if (b == '\r' || b == '\n') {
      ++at_;
      if (b == '\r' && (at_ < end_ || Ensure(1)) && *at_ == '\n') ++at_;
      EndLine();
      return false;
    }
    if (b == iso2022jp::kEsc) {
      Ensure(iso2022jp::kLongestDesignation);
      const iso2022jp::Parsed d = iso2022jp::ParseDesignation(
          std::string_view(reinterpret_cast<const char*>(at_), static_cast<std::size_t>(end_ - at_)));
      if (d.length == 0) {
        // Copied, but what the page writes next must not complete it into
        // a designation that a browser would take: the page designates its
        // set again first, and ESC ESC is none.
        Stray();
        page_ = kPageUnknown;
        return false;
      }
      designated_ = d.set;
      at_ += d.length;
    } else {
      shifted_ = b == iso2022jp::kShiftOut;
      ++at_;
    }
    line_begun_ = true;
    return true;
  }

  // The ":" at colon: an address where a scheme's letters, all read since
  // the last stop, end just before it and what must follow it does.
  void Colon(Set set, const Byte* colon) {
    if (const Scheme* scheme = SchemeEndingWord(LoadWord(colon - 8));
        scheme != nullptr && static_cast<std::size_t>(colon - at_) >= scheme->name.size()) {
      Text(set, colon - scheme->name.size());
      static_assert(kLongestScheme <= InputFile::kMinBuffer, "a scheme is read whole");
      if (Ensure(scheme->whole.size()) && scheme->SlashesAt(at_ + scheme->name.size() + 1)) {
        return Address(at_ + scheme->whole.size());
      }
      colon = at_ + scheme->name.size();
    }
    Text(set, colon + 1);
  }

  // The address that begins at the cursor, whose URL characters go on
  // from `rest`.
  void Address(const Byte* rest) {
    Enter(Set::kAscii);
    const Byte* const first = at_;
    at_ = Find::UrlEnd(rest, end_);
    line_begun_ = true;
    if (at_ < end_) return Anchor(std::string_view(reinterpret_cast<const char*>(first), Count(first, at_)));
    // It goes on past what was read: gathered, then written.
    std::string& address = out_.scratch();
    address.assign(reinterpret_cast<const char*>(first), Count(first, at_));
    while (Ensure(1)) {
      const Byte* const run = at_;
      at_ = Find::UrlEnd(at_, end_);
      address.append(reinterpret_cast<const char*>(run), Count(run, at_));
      if (at_ < end_) break;
    }
    Anchor(address);
  }

  void Anchor(std::string_view address) {
    out_.Append(kAnchorOpen);
    out_.Append(address);
    out_.Append(kAnchorMiddle);
    out_.Append(address);
    out_.Append(kAnchorClose);
  }

  // The characters of `set` from the cursor to `to`.
  void Text(Set set, const Byte* to) {
    if (to == at_) return;
    Enter(set);
    out_.AppendRun(reinterpret_cast<const char*>(at_), Count(at_, to));
    at_ = to;
    line_begun_ = true;
  }

  // A byte that no set takes: copied, in whatever set the page is in.
  // A first byte without its second. Copied too, but "<", ">" and "&" as
  // entities: a browser may read a lone byte as ASCII, and the page must
  // stay a page whatever the input.
  void Unpaired() { IsSpecial(*at_) ? Entity() : Stray(); }

  // The "<", ">" or "&" at the cursor, in ASCII.
  void Entity() {
    Enter(Set::kAscii);
    const Short& e = EntityOf(*at_);
    out_.AppendShort(e.text, e.length);
    Took(1);
  }

  void Stray() {
    out_.Append(static_cast<char>(*at_));
    Took(1);
  }

  // A byte that the set in force lacks, in ASCII.
  void Lost() {
    if (IsSpecial(*at_)) return Entity();
    Enter(Set::kAscii);
    Stray();
  }

  // "&#N;" for `code`, at `to`; returns its length.
  static std::size_t Reference(char32_t code, char* to) {
    char digits[8];
    std::size_t n = 0;
    for (auto c = static_cast<std::uint32_t>(code); c != 0 || n == 0; c /= 10) digits[n++] = static_cast<char>('0' + c % 10);
    std::size_t length = 0;
    to[length++] = '&';
    to[length++] = '#';
    while (n > 0) to[length++] = digits[--n];
    to[length++] = ';';
    return length;
  }

  void Took(std::size_t n) {
    at_ += n;
    line_begun_ = true;
  }

  void Enter(Set set) {
    if (set == page_) return;
    const Short& d = kDesignationTexts[static_cast<std::size_t>(set)];
    out_.AppendShort(d.text, d.length);
    page_ = set;
  }

  void EndLine() {
    Enter(Set::kAscii);
    out_.AppendShort(kLineBreakText.text, kLineBreakText.length);
    line_begun_ = false;
  }

  static std::size_t Count(const Byte* from, const Byte* to) { return static_cast<std::size_t>(to - from); }

  void Sync() {
    at_ = reinterpret_cast<const Byte*>(in_.cur());
    end_ = reinterpret_cast<const Byte*>(in_.end());
    held_.start = nullptr;
  }

  // Makes n bytes from the cursor on available; everything before it is
  // written. A read moves the buffer's bytes.
  bool Ensure(std::size_t n) {
    if (static_cast<std::size_t>(end_ - at_) >= n) return true;
    in_.Advance(reinterpret_cast<const char*>(at_));
    const bool ok = in_.Ensure(n);
    Sync();
    return ok;
  }

  OutputFile& out_;
  InputFile& in_;
  // Everything before at_ is written; the input is read up to end_.
  const Byte* at_ = nullptr;
  const Byte* end_ = nullptr;
  // The last 64 bytes classified (none when null), with their stops for
  // each kind of set.
  struct {
    const Byte* start = nullptr;
    std::uint64_t single = 0, pairs = 0;
  } held_;
  // The input's state, and the set the page is in.
  Set designated_ = Set::kAscii;
  bool shifted_ = false;
  Set page_ = Set::kAscii;
  // The page is never in the half-width katakana, which it writes as JIS X
  // 0208: the mark of a set that a reader cannot know.
  static constexpr Set kPageUnknown = Set::kHalfKana;
  // Whether anything of the current line was read: the input's end ends a
  // line that has begun, even one of designations only.
  bool line_begun_ = false;
};

template <class Find>
void ConvertIso2022JpWith(OutputFile& out, InputFile& in) {
  Iso2022JpScan<Find>(out, in).Run();
}

}  // namespace
}  // namespace marbrook::scan
