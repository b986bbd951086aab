#pragma once

// The conversion of a body's lines, written once for every scan path and
// both encodings: each path's translation unit includes it with its own
// block classifiers and instruction set, so everything here has internal
// linkage.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "cp932.h"
#include "io.h"
#include "rules.h"
#include "scan_blocks.h"
#include "utf8.h"
#include "utf8_blocks.h"

namespace marbrook::scan {
namespace {

constexpr std::array<bool, 256> MakeLeadTable() {
  std::array<bool, 256> t{};
  for (unsigned b = 0; b < 256; ++b) t[b] = cp932::IsLeadByte(b);
  return t;
}
constexpr std::array<bool, 256> kLead = MakeLeadTable();

// A CR (kLineEnd) takes the LF after it along, a LF alone in UTF-8 does not
// (kBareLineEnd); a UTF-8 kana takes its two bytes after the stop byte.
enum ActionKind : std::uint8_t { kReplace, kLineEnd, kColon, kKana, kBareLineEnd };

// What a stop becomes. The text is padded to 8 bytes for AppendShort.
struct Action {
  char text[8];
  std::uint8_t length;
  ActionKind kind;
};

template <std::size_t N>
constexpr void SetAction(std::array<Action, N>& t, unsigned i, std::string_view text, ActionKind kind) {
  for (std::size_t k = 0; k < text.size(); ++k) t[i].text[k] = text[k];
  t[i].length = static_cast<std::uint8_t>(text.size());
  t[i].kind = kind;
}

constexpr std::array<Action, 256> MakeActions() {
  std::array<Action, 256> t{};
  for (unsigned b = 0; b < 256; ++b) {
    if (!Escaped(b).empty()) SetAction(t, b, Escaped(b), kReplace);
    if (cp932::IsKanaByte(b)) SetAction(t, b, cp932::FullWidth(b), kReplace);
  }
  SetAction(t, '\r', kLineBreak, kLineEnd);
  SetAction(t, ':', ":", kColon);
  return t;
}
constexpr std::array<Action, 256> kActions = MakeActions();
// Every stop the scan reports has its action.
constexpr bool EveryStopHasAnAction() {
  for (unsigned b = 0; b < 256; ++b) {
    if ((IsStopByte(b) || cp932::IsKanaByte(b)) != (kActions[b].length != 0)) return false;
  }
  return true;
}
static_assert(EveryStopHasAnAction());

// UTF-8: the actions of the stop bytes, then those of the kana, found at
// 256 + Utf8KanaSlot of their last two bytes.
constexpr unsigned Utf8KanaSlot(unsigned b1, unsigned b2) { return ((b1 & 2) << 5) | (b2 & 0x3F); }
constexpr std::array<Action, 256 + 128> MakeUtf8Actions() {
  std::array<Action, 256 + 128> t{};
  for (unsigned b = 0; b < 256; ++b) {
    if (!Escaped(b).empty()) SetAction(t, b, Escaped(b), kReplace);
  }
  SetAction(t, '\r', kLineBreak, kLineEnd);
  SetAction(t, '\n', kLineBreak, kBareLineEnd);
  SetAction(t, ':', ":", kColon);
  for (unsigned b1 : {0xBDu, 0xBEu}) {
    for (unsigned b2 = 0x80; b2 <= 0xBF; ++b2) {
      if (utf8::IsKana(utf8::kKanaFirst, b1, b2)) SetAction(t, 256 + Utf8KanaSlot(b1, b2), utf8::FullWidth(b1, b2), kKana);
    }
  }
  return t;
}
constexpr std::array<Action, 256 + 128> kUtf8Actions = MakeUtf8Actions();
// Every stop has its action, and no two kana share a slot.
constexpr bool EveryUtf8StopHasAnAction() {
  for (unsigned b = 0; b < 256; ++b) {
    if (IsUtf8StopByte(b) != (kUtf8Actions[b].length != 0)) return false;
  }
  unsigned kana = 0;
  for (unsigned i = 256; i < kUtf8Actions.size(); ++i) kana += kUtf8Actions[i].length != 0;
  return kana == std::size(utf8::kFullWidthCodes);
}
static_assert(EveryUtf8StopHasAnAction());

// The most output a byte of input can give: a line break.
constexpr std::size_t LongestAction() {
  std::size_t n = 0;
  for (const Action& a : kActions) n = a.length > n ? a.length : n;
  for (const Action& a : kUtf8Actions) n = a.length > n ? a.length : n;
  return n;
}
constexpr std::size_t kLongestAction = LongestAction();
static_assert(kLongestAction <= 8, "an action's text is one move of 8 bytes");

// `text` in N bytes, zeros after it, for a move of a fixed size.
template <std::size_t N>
constexpr std::array<char, N> Padded(std::string_view text) {
  std::array<char, N> a{};
  for (std::size_t i = 0; i < text.size() && i < N; ++i) a[i] = text[i];
  return a;
}

// The bytes of s as a word, the first lowest, as a little-endian load of
// them gives.
constexpr std::uint64_t Word(std::string_view s) {
  std::uint64_t w = 0;
  for (std::size_t i = 0; i < s.size(); ++i) w |= std::uint64_t{static_cast<Byte>(s[i])} << (8 * i);
  return w;
}

inline std::uint64_t LoadWord(const Byte* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

// A scheme as the scan finds it: at its ":", by the letters before it, and
// then by what must follow the ":".
struct Scheme {
  constexpr Scheme() = default;
  constexpr explicit Scheme(std::string_view scheme)
      : name(SchemeLetters(scheme)),
        slashes(SchemeAfterColon(scheme)),
        whole(scheme),
        name_word(Word(name)),
        slash_word(Word(slashes)),
        slash_mask((std::uint64_t{1} << (8 * slashes.size())) - 1) {}
  // Whether the bytes from p on begin with what follows the ":".
  bool SlashesAt(const Byte* p) const { return (LoadWord(p) & slash_mask) == slash_word; }

  std::string_view name;     // the letters before ":"
  std::string_view slashes;  // what must follow ":"
  std::string_view whole;
  std::uint64_t name_word = 0, slash_word = 0, slash_mask = 0;
};

// Index 0 is no scheme, then kSchemes in order.
constexpr std::array<Scheme, kSchemeCount + 1> MakeSchemesByIndex() {
  std::array<Scheme, kSchemeCount + 1> t{};
  for (std::size_t i = 0; i < kSchemeCount; ++i) t[i + 1] = Scheme(kSchemes[i]);
  return t;
}
constexpr std::array<Scheme, kSchemeCount + 1> kSchemesByIndex = MakeSchemesByIndex();

// The index of the scheme whose letters end `before`, the 8 bytes just
// before a ":", or 0. No two can both match (rules.h), so their tests are
// added up without a branch to guess.
template <std::size_t... I>
inline unsigned SchemeIndexEnding(std::uint64_t before, std::index_sequence<I...>) {
  return ((unsigned{(before >> (64 - 8 * kSchemesByIndex[I + 1].name.size())) == kSchemesByIndex[I + 1].name_word} *
           unsigned{I + 1}) +
          ...);
}

inline const Scheme* SchemeEndingWord(std::uint64_t before) {
  const unsigned index = SchemeIndexEnding(before, std::make_index_sequence<kSchemeCount>());
  return index == 0 ? nullptr : &kSchemesByIndex[index];
}

using UrlEndFn = const Byte* (*)(const Byte*, const Byte*);

// What the scan needs of an encoding, with a path's classifier:
//   Stops(p, odd)        the stops among the 64 bytes at p, with the
//                        lead-run parity carried from block to block;
//   kLookahead           the bytes after a block that Stops() reads;
//   StopTail(p, end, odd) the first stop in [p, end) one byte at a time,
//                        or end;
//   Unfinished(p, end)   where bytes at the end that the next read may turn
//                        into a stop begin (end for none);
//   ActionAt(s)          what the stop at s becomes;
//   EndsLine(action)     whether it is a line end;
//   Length(action, s)    the bytes it takes: a CR LF is two, a kana in
//                        UTF-8 three;
//   IsLead(b)            whether b begins a CP932 character of two bytes.
template <Block (*Classify)(const Byte*), UrlEndFn UrlEndOf>
struct Cp932Text {
  static constexpr std::ptrdiff_t kLookahead = 0;
  // The colons that Stops() gives are the ":" bytes and nothing else.
  static constexpr bool kExactColons = true;
  static std::uint64_t Stops(const Byte* p, bool& odd) {
    std::uint64_t colons;
    return BlockStopsWith<Classify>(p, odd, colons);
  }
  // The stops, and those of them that may be a ":", in a register of their
  // own: telling a ":" then waits for no load.
  static std::uint64_t Stops(const Byte* p, bool& odd, std::uint64_t& colons) {
    return BlockStopsWith<Classify>(p, odd, colons);
  }
  static const Byte* StopTail(const Byte* p, const Byte* end, bool odd) { return FindStopTail(p, end, odd); }
  static const Byte* Unfinished(const Byte*, const Byte* end) { return end; }
  static const Action& ActionAt(const Byte* s) { return kActions[*s]; }
  static bool EndsLine(const Action& action) { return action.kind == kLineEnd; }
  static std::size_t Length(const Action& action, const Byte* s) {
    return 1 + static_cast<std::size_t>(EndsLine(action) & (s[1] == '\n'));
  }
  static bool IsLead(Byte b) { return kLead[b]; }
  static const Byte* UrlEnd(const Byte* p, const Byte* end) { return UrlEndOf(p, end); }
};

// UTF-8 has no lead bytes in this sense, so the parity stays even. Where a
// path has no cheap way to find the colons, every stop may be one.
template <std::uint64_t (*Classify)(const Byte*), UrlEndFn UrlEndOf,
          std::uint64_t (*ColonsOf)(const Byte*) = nullptr>
struct Utf8Text {
  static constexpr std::ptrdiff_t kLookahead = kUtf8Lookahead;
  static constexpr bool kExactColons = ColonsOf != nullptr;
  static std::uint64_t Stops(const Byte* p, bool&) { return Classify(p); }
  static std::uint64_t Stops(const Byte* p, bool&, std::uint64_t& colons) {
    if constexpr (ColonsOf != nullptr) {
      colons = ColonsOf(p);
    } else {
      colons = ~0ULL;
    }
    return Classify(p);
  }
  static const Byte* StopTail(const Byte* p, const Byte* end, bool) { return FindUtf8StopTail(p, end); }
  static const Byte* Unfinished(const Byte* p, const Byte* end) { return Utf8Unfinished(p, end); }
  static const Action& ActionAt(const Byte* s) {
    const unsigned slot = *s == utf8::kKanaFirst ? 256 + Utf8KanaSlot(s[1], s[2]) : *s;
    return kUtf8Actions[slot];
  }
  static bool EndsLine(const Action& action) { return action.kind == kLineEnd || action.kind == kBareLineEnd; }
  static std::size_t Length(const Action& action, const Byte* s) {
    return 1 + 2 * static_cast<std::size_t>(action.kind == kKana) +
           static_cast<std::size_t>((action.kind == kLineEnd) & (s[1] == '\n'));
  }
  static bool IsLead(Byte) { return false; }
  static const Byte* UrlEnd(const Byte* p, const Byte* end) { return UrlEndOf(p, end); }
};

// Converts lines of the input. Only the bytes that the scan reports need a
// decision; the runs between them are copied as they are. Character
// boundaries (see scan.h) matter at a kana byte, which the scan settles, and
// at the first letter of a scheme, settled here. The run of lead bytes before
// a byte never reaches back past the last stop byte, which is no lead; across
// a buffer edge it is carried as `parity_`.
// Converts lines of the input. Only the bytes that the scan reports need a
// decision; the runs between them are copied as they are. Character
// boundaries (see scan.h) matter at a kana byte, which the scan settles, and
// at the first letter of a scheme, settled here. The run of lead bytes before
// a byte never reaches back past the last stop byte, which is no lead; across
// a buffer edge it is carried as `parity_`.
template <class Text>
class BodyScan {
 public:
  BodyScan(OutputFile& out, InputFile& in) : out_(out), in_(in) {}

  void Run(bool one_line) {
    Sync();
    line_mark_ = out_.Total();
    const bool blocks = !one_line && out_.CanReserve(kBlockRoom);
    for (;;) {
      if (blocks && end_ - p_ >= kBlockAhead) Blocks();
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
      const Action& action = Text::ActionAt(s);
      if (action.kind == kColon) {
        Colon(s);
        continue;
      }
      Copy(s);
      const bool line_end = Text::EndsLine(action);
      if (action.kind == kLineEnd && s + 1 == end_) {
        // Whether an LF follows is in the next read.
        p_ = s + 1;
        if (Ensure(1) && *p_ == '\n') ++p_;
      } else {
        // Not Length(): a branch here, where stops are few, costs less.
        p_ = s + 1 + (action.kind == kLineEnd && s[1] == '\n') + 2 * static_cast<std::size_t>(action.kind == kKana);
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
    while (end_ - from >= 64 + Text::kLookahead) {
      block_ = from;
      stops_ = Text::Stops(from, odd);
      block_end_odd_ = odd;
      if (stops_ != 0) return from + __builtin_ctzll(stops_);
      from += 64;
    }
    block_ = nullptr;
    return Text::StopTail(from, end_, odd);
  }

  // Where the last stop left off, and whether an odd run of lead bytes ends
  // just before it: written scheme letters are taken back to there at most.
  struct Segment {
    const Byte* start;
    bool parity;
  };

  // Input that Blocks() may read from a block's start: the block, the bytes
  // of a character or a line end that begins in it, and a whole move from
  // there.
  static constexpr std::ptrdiff_t kBlockAhead = 2 * 64 + 1 + Text::kLookahead;
  // What WriteAnchor() may write, overrun included.
  static constexpr std::size_t kAnchorRoom =
      kAnchorOpen.size() + 64 + kAnchorMiddle.size() + 64 + kAnchorClose.size() + 64;
  // Output it may write for a block before it asks for more: the longest
  // action for each byte at most, then an anchor or a move's overrun.
  static constexpr std::size_t kBlockRoom = kLongestAction * 64 + kAnchorRoom;

  // The common case, a block of 64 bytes at a time while the input holds
  // well more than one: each run and each replacement is one move of a fixed
  // size, which the output's room allows, so that little is left for the
  // processor to guess but which stop comes next. A plain ":" is one more
  // replacement; one after a scheme's letters goes to BlockAddress().
  //
  // Its state: the block b with its stops, how much of it is written (pos)
  // and where (o), and two things carried from block to block, the segment
  // and the line mark. It leaves the blocks near the input's end, or where
  // an address took the scan past a block.
  void Blocks() {
    Segment segment{p_, parity_};
    // Whether a line has begun: kept here, not in members that every store
    // through a char* might change. Every byte writes something, so it is
    // open unless the last thing written was a line end.
    bool line_open = out_.Total() != line_mark_;
    while (end_ - p_ >= kBlockAhead) {
      const Byte* const b = p_;
      bool odd = parity_;
      std::uint64_t colons;
      std::uint64_t stops = Text::Stops(b, odd, colons);
      std::size_t pos = 0;  // the block's bytes before pos are written
      char* o = out_.Reserve(kBlockRoom);
      for (;;) {
        if (stops == 0) {
          // The rest of the block is one run. A CR LF, or a character, may
          // end a byte or two past it.
          const std::size_t next = std::max<std::size_t>(pos, 64);
          std::memcpy(o, b + pos, 64);
          out_.Commit(o + (next - pos));
          line_open |= next != pos;
          p_ = b + next;
          parity_ = odd;
          if (pos != 0) segment = {b + pos, false};
          break;
        }
        const std::size_t i = static_cast<std::size_t>(__builtin_ctzll(stops));
        stops &= stops - 1;
        const Action& action = Text::ActionAt(b + i);
        const Scheme* scheme;
        if ((colons >> i & 1) != 0 && (Text::kExactColons || action.kind == kColon) &&
            (scheme = SchemeEndingWord(LoadWord(b + i - 8))) != nullptr) [[unlikely]] {
          o = BlockAddress(*scheme, b, pos, b + i, o, segment);
          segment = {p_, false};
          line_open = true;
          if (o == nullptr) break;  // the scan goes on where the address ended
          // An address that ends within the block leaves its later stops valid.
          pos = static_cast<std::size_t>(p_ - b);
          stops &= ~0ULL << pos;
          continue;
        }
        std::memcpy(o, b + pos, 64);
        o += i - pos;
        std::memcpy(o, action.text, 8);
        o += action.length;
        line_open = !Text::EndsLine(action);
        pos = i + Text::Length(action, b + i);
      }
    }
    TakeBackLetters(p_, parity_, segment);
    block_ = nullptr;
    // Letters taken back are written again, so an open line stays open.
    line_mark_ = line_open ? kLineOpen : out_.Total();
  }

  // The ":" at c in the block at b follows the letters of `scheme`; the block's
  // bytes before pos are written, up to o. Writes the address, or else the
  // ":", and all before it. Returns where the block's output goes on, or
  // null when the scan goes on outside the block (the address went past its
  // end, or the input was read on) from p_; p_ and parity_ are set either way.
  char* BlockAddress(const Scheme& scheme, const Byte* b, std::size_t pos, const Byte* c, char* o, Segment segment) {
    const Byte* const from = b + pos;
    if (BeginsScheme(scheme, c, from, pos == 0 && parity_) && scheme.SlashesAt(c + 1)) {
      const Byte* const first = c - scheme.name.size();
      const Byte* const run_end = Text::UrlEnd(c + 1 + scheme.slashes.size(), end_);
      // The usual address, which ends in the buffer, goes in moves of a
      // fixed size into the room the block has.
      if (run_end < end_ && run_end - first <= 64) {
        std::memcpy(o, from, 64);
        o += first - from;
        out_.Commit(WriteAnchor(o, first, static_cast<std::size_t>(run_end - first)));
        p_ = run_end;
        parity_ = false;
        return p_ - b < 64 ? out_.Reserve(kBlockRoom) : nullptr;
      }
    }
    // The rest, Colon() writes: a long address, a plain ":", or letters that
    // began in the block before, written with it.
    out_.Commit(o);
    if (pos == 0) {
      TakeBackLetters(b, parity_, segment);
    } else {
      p_ = from;
      parity_ = false;
    }
    const std::uint64_t refills = refills_;
    Colon(c);
    return refills == refills_ && p_ - b < 64 ? out_.Reserve(kBlockRoom) : nullptr;
  }

  // Takes back the written letters just before q, which may begin a scheme,
  // so that the segment starts at them again, with the lead run before them.
  // The block loop writes whole blocks, and only a ":" tells whether their
  // last letters were a scheme's.
  void TakeBackLetters(const Byte* q, bool parity, Segment segment) {
    static_assert(kLongestSchemeLetters <= OutputFile::kKeptTail);
    std::size_t k = 0;
    while (k < kLongestSchemeLetters && q - k > segment.start && IsSchemeLetter(q[-1 - static_cast<std::ptrdiff_t>(k)])) {
      ++k;
    }
    out_.TakeBack(k);
    p_ = q - k;
    parity_ = k == 0 ? parity : OddLeadRunBefore(p_, segment.start, segment.parity);
  }

  // Makes n bytes from p_ on available; everything before p_ is written.
  bool Ensure(std::size_t n) {
    if (static_cast<std::size_t>(end_ - p_) >= n) return true;
    in_.Advance(reinterpret_cast<const char*>(p_));
    const bool ok = in_.Ensure(n);
    Sync();
    ++refills_;
    return ok;
  }

  void Copy(const Byte* to) {
    out_.AppendRun(reinterpret_cast<const char*>(p_), static_cast<std::size_t>(to - p_));
    p_ = to;
  }

  void EndLine() {
    out_.Append(kLineBreak);
    line_mark_ = out_.Total();
    parity_ = false;
  }

  // Whether the lead bytes just before q, back to the segment start `from`,
  // and the run carried in from before it (`parity`) are odd in number.
  static bool OddLeadRunBefore(const Byte* q, const Byte* from, bool parity) {
    const Byte* r = q;
    while (r > from && Text::IsLead(r[-1])) --r;
    const bool odd = ((q - r) & 1) != 0;
    return r == from ? odd != parity : odd;
  }

  // No stop byte lies in [p_, end_): write it and read on. The letters at the
  // end may begin a scheme whose ":" is still to come, and the first bytes of
  // a character may be a stop once the rest is read, so they stay, and the
  // lead run before them is carried.
  bool Refill() {
    const Byte* keep = Text::Unfinished(p_, end_);
    if (keep == end_) {
      while (keep > p_ && static_cast<std::size_t>(end_ - keep) < kLongestSchemeLetters && IsSchemeLetter(keep[-1])) {
        --keep;
      }
    }
    const bool parity = OddLeadRunBefore(keep, p_, parity_);
    Copy(keep);
    parity_ = parity;
    return Ensure(static_cast<std::size_t>(end_ - p_) + 1);
  }

  // The scheme whose letters end just before the ":" at c, if they lie in
  // the segment that starts at `from` (where an odd lead run ends just
  // before it when `parity`) and begin a character. The one place that
  // decides it; what must follow the ":" its callers check.
  // InputFile's front padding makes the 8 bytes before c readable.
  static const Scheme* SchemeBefore(const Byte* c, const Byte* from, bool parity) {
    const Scheme* scheme = SchemeEndingWord(LoadWord(c - 8));
    return scheme != nullptr && BeginsScheme(*scheme, c, from, parity) ? scheme : nullptr;
  }
  // The second half, for a caller that has the scheme whose letters end
  // just before c.
  static bool BeginsScheme(const Scheme& scheme, const Byte* c, const Byte* from, bool parity) {
    const std::size_t n = scheme.name.size();
    return static_cast<std::size_t>(c - from) >= n && !OddLeadRunBefore(c - n, from, parity);
  }

  // The ":" at c, in the segment that starts at p_: an address when a
  // scheme's letters end just before it and what must follow it does, else
  // a plain ":". Writes the segment up to the address's end or the ":".
  void Colon(const Byte* c) {
    if (const Scheme* scheme = SchemeBefore(c, p_, parity_)) {
      // All before the letters is written whatever comes; the letters wait
      // until what follows the ":" is read.
      Copy(c - scheme->name.size());
      parity_ = false;
      static_assert(kLongestScheme <= InputFile::kMinBuffer, "a scheme is read whole");
      if (Ensure(scheme->whole.size()) && scheme->SlashesAt(p_ + scheme->name.size() + 1)) {
        return WriteAddress(p_ + scheme->whole.size());
      }
      c = p_ + scheme->name.size();
    }
    Copy(c);
    ++p_;
    out_.Append(':');
    parity_ = false;
  }

  // Writes the address that begins at p_, whose URL characters go on from
  // `rest`.
  void WriteAddress(const Byte* rest) {
    const Byte* const first = p_;
    p_ = Text::UrlEnd(rest, end_);
    if (p_ < end_) return EmitAnchorInPlace(first, static_cast<std::size_t>(p_ - first));
    // It goes on past what was read: gathered, then written.
    std::string& address = out_.scratch();
    address.assign(reinterpret_cast<const char*>(first), static_cast<std::size_t>(p_ - first));
    while (Ensure(1)) {
      const Byte* const run = p_;
      p_ = Text::UrlEnd(p_, end_);
      address.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p_ - run));
      if (p_ < end_) break;
    }
    EmitAnchor(address);
  }

  // The usual short address, read from the input buffer, goes in moves of a
  // fixed size where they stay within the buffer and its padding.
  void EmitAnchorInPlace(const Byte* first, std::size_t n) {
    const char* address = reinterpret_cast<const char*>(first);
    if (n > 64 || first + 64 > end_ + InputFile::kPadding || !out_.CanReserve(kAnchorRoom)) {
      return EmitAnchor(std::string_view(address, n));
    }
    out_.Commit(WriteAnchor(out_.Reserve(kAnchorRoom), first, n));
  }

  // Writes the anchor for the n <= 64 bytes at `first`, which must be
  // followed by 64 readable ones, at o; returns its end.
  static char* WriteAnchor(char* o, const Byte* first, std::size_t n) {
    static constexpr auto kOpen = Padded<16>(kAnchorOpen);
    static constexpr auto kMiddle = Padded<8>(kAnchorMiddle);
    static constexpr auto kClose = Padded<8>(kAnchorClose);
    std::memcpy(o, kOpen.data(), kOpen.size());
    o += kAnchorOpen.size();
    std::memcpy(o, first, 64);
    o += n;
    std::memcpy(o, kMiddle.data(), kMiddle.size());
    o += kAnchorMiddle.size();
    std::memcpy(o, first, 64);
    o += n;
    std::memcpy(o, kClose.data(), kClose.size());
    return o + kAnchorClose.size();
  }

  void EmitAnchor(std::string_view address) {
    out_.Append(kAnchorOpen);
    out_.Append(address);
    out_.Append(kAnchorMiddle);
    out_.Append(address);
    out_.Append(kAnchorClose);
  }

  OutputFile& out_;
  InputFile& in_;
  const Byte* block_ = nullptr;  // the last block scanned, with its stops
  std::uint64_t stops_ = 0;
  bool block_end_odd_ = false;
  const Byte* p_ = nullptr;  // the segment start: everything before it is written
  const Byte* end_ = nullptr;
  bool parity_ = false;  // an odd run of lead bytes ends just before p_
  std::uint64_t refills_ = 0;  // how often the buffer was read on, moving its bytes
  std::uint64_t line_mark_ = 0;  // the output's size where this line began
  // A line mark that no output's size reaches: the line has begun.
  static constexpr std::uint64_t kLineOpen = ~std::uint64_t{0};
};

template <class Text>
void ConvertWith(OutputFile& out, InputFile& in, bool one_line) {
  BodyScan<Text>(out, in).Run(one_line);
}

}  // namespace
}  // namespace marbrook::scan
