#pragma once

// The conversion of a body's lines, written once for every kernel and every
// encoding: each kernel's translation unit includes it with its encoding's
// traits (cp932/text.h, utf8/text.h, eucjp/text.h), its own classifier and its own
// instruction set, so everything here has internal linkage.
//
// What the traits `Text` supply:
//   Stops(p, odd[, colons]) the stops among the 64 bytes at p, with the
//                        lead-run parity carried from block to block, and
//                        those that may be a ":";
//   kExactColons         whether those are the ":" bytes and no others;
//   kLookahead           the bytes after a block that Stops() reads;
//   kKanaTail            the bytes of a kana after the stop byte;
//   kLongestAction       the most that one stop writes;
//   StopTail(p, end, odd) the first stop in [p, end) one byte at a time,
//                        or end;
//   Unfinished(p, end)   where bytes at the end that the next read may turn
//                        into a stop begin (end for none);
//   ActionAt(s)          what the stop at s becomes;
//   EndsLine(action)     whether it is a line end;
//   Length(action, s)    the bytes it takes: a CR LF is two, a kana in
//                        UTF-8 three;
//   IsLead(b)            whether b begins a CP932 character of two bytes;
//   UrlEnd(p, end)       the first byte in [p, end) that no address holds.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "buffers.h"
#include "scan/generic/actions.h"
#include "scan/generic/rules.h"
#include "scan/generic/schemes.h"
#include "scan/scan.h"

namespace marbrook::scan {
namespace {

// `text` in N bytes, zeros after it, for a move of a fixed size.
template <std::size_t N>
constexpr std::array<char, N> Padded(std::string_view text) {
  std::array<char, N> a{};
  for (std::size_t i = 0; i < text.size() && i < N; ++i) a[i] = text[i];
  return a;
}

// Converts the lines of the input. Only the bytes that the scan reports need
// a decision; the runs between them are copied as they are. Character
// boundaries (see scan.h) matter at a kana byte, which the scan settles, and
// at the first letter of a scheme, settled here. The run of lead bytes
// before a byte never reaches back past the last stop byte, which is no
// lead; across a buffer edge it is carried in the cursor.
template <class Text>
class BodyScan {
 public:
  BodyScan(OutputFile& out, InputFile& in) : out_(out), in_(in) {}

  void Run() {
    Sync();
    line_mark_ = out_.Total();
    const bool blocks = out_.CanReserve(kBlockRoom);
    for (;;) {
      if (blocks && cursor_.end - cursor_.at >= kBlockAhead) Blocks();
      const Byte* const stop = NextStop();
      if (stop == cursor_.end) {
        if (Refill()) continue;
        Copy(cursor_.end);
        // The end of the input ends a line that has begun: every character
        // writes something.
        if (out_.Total() != line_mark_) EndLine();
        break;
      }
      // Most stops only put a short text in place of one byte, or of CR LF:
      // taken from a table, with as few branches as the processor must guess.
      const Action& action = Text::ActionAt(stop);
      if (action.kind == kColon) {
        Colon(stop);
        continue;
      }
      Copy(stop);
      const bool line_end = Text::EndsLine(action);
      if (action.kind == kLineEnd && stop + 1 == cursor_.end) {
        // Whether an LF follows is in the next read.
        cursor_.at = stop + 1;
        if (Ensure(1) && *cursor_.at == '\n') ++cursor_.at;
      } else {
        // Not Length(): a branch here, where stops are few, costs less.
        cursor_.at = stop + 1 + (action.kind == kLineEnd && stop[1] == '\n') +
                     Text::kKanaTail * static_cast<std::size_t>(action.kind == kKana);
      }
      out_.AppendShort(action.text, action.length);
      cursor_.odd_run = false;
      line_mark_ = line_end ? out_.Total() : line_mark_;
    }
    in_.Advance(reinterpret_cast<const char*>(cursor_.at));
  }

 private:
  void Sync() {
    cursor_.at = reinterpret_cast<const Byte*>(in_.cur());
    cursor_.end = reinterpret_cast<const Byte*>(in_.end());
    held_.start = nullptr;
  }

  // The first stop byte at or after the cursor. A block's stops stay valid
  // for every cursor within it: the cursor always follows a byte that is no
  // lead, and the runs of lead bytes after it do not depend on what came
  // before.
  const Byte* NextStop() {
    const Byte* from = cursor_.at;
    bool odd = cursor_.odd_run;
    // No block (null) gives an offset far beyond 64.
    const std::uintptr_t offset =
        reinterpret_cast<std::uintptr_t>(cursor_.at) - reinterpret_cast<std::uintptr_t>(held_.start);
    if (offset < 64) {
      const std::uint64_t ahead = held_.stops & (~0ULL << offset);
      if (ahead != 0) return held_.start + __builtin_ctzll(ahead);
      from = held_.start + 64;
      odd = held_.ends_odd_run;
    }
    while (cursor_.end - from >= 64 + Text::kLookahead) {
      held_.start = from;
      held_.stops = Text::Stops(from, odd);
      held_.ends_odd_run = odd;
      if (held_.stops != 0) return from + __builtin_ctzll(held_.stops);
      from += 64;
    }
    held_.start = nullptr;
    return Text::StopTail(from, cursor_.end, odd);
  }

  // Where the last stop left off, and whether an odd run of lead bytes ends
  // just before it: written scheme letters are taken back to there at most.
  struct Segment {
    const Byte* start;
    bool odd_run;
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
  static_assert(Text::kLongestAction <= 8, "an action's text is one move of 8 bytes");
  static constexpr std::size_t kBlockRoom = Text::kLongestAction * 64 + kAnchorRoom;

  // The common case, a block of 64 bytes at a time while the input holds
  // well more than one: each run and each replacement is one move of a fixed
  // size, which the output's room allows, so that little is left for the
  // processor to guess but which stop comes next. A plain ":" is one more
  // replacement; one after a scheme's letters goes to BlockAddress().
  //
  // Its state: the block with its stops, how much of it is written (done)
  // and where the output goes on (to), and two things carried from block to
  // block, the segment and whether a line has begun. It leaves the blocks
  // near the input's end, or where an address took the scan past a block.
  void Blocks() {
    Segment segment{cursor_.at, cursor_.odd_run};
    // Whether a line has begun: kept here, not in members that every store
    // through a char* might change. Every byte writes something, so it is
    // open unless the last thing written was a line end.
    bool line_open = out_.Total() != line_mark_;
    while (cursor_.end - cursor_.at >= kBlockAhead) {
      const Byte* const block = cursor_.at;
      bool odd = cursor_.odd_run;
      std::uint64_t colons;
      std::uint64_t stops = Text::Stops(block, odd, colons);
      std::size_t done = 0;  // the block's bytes before this are written
      char* to = out_.Reserve(kBlockRoom);
      for (;;) {
        if (stops == 0) {
          // The rest of the block is one run. A CR LF, or a character, may
          // end a byte or two past it.
          const std::size_t next = std::max<std::size_t>(done, 64);
          std::memcpy(to, block + done, 64);
          out_.Commit(to + (next - done));
          line_open |= next != done;
          cursor_.at = block + next;
          cursor_.odd_run = odd;
          if (done != 0) segment = {block + done, false};
          break;
        }
        const std::size_t i = static_cast<std::size_t>(__builtin_ctzll(stops));
        stops &= stops - 1;
        const Action& action = Text::ActionAt(block + i);
        const Scheme* scheme;
        if ((colons >> i & 1) != 0 && (Text::kExactColons || action.kind == kColon) &&
            (scheme = SchemeEndingWord(LoadWord(block + i - 8))) != nullptr) [[unlikely]] {
          to = BlockAddress(*scheme, block, done, block + i, to, segment);
          segment = {cursor_.at, false};
          line_open = true;
          if (to == nullptr) break;  // the scan goes on where the address ended
          // An address that ends within the block leaves its later stops
          // valid; those it covered are dropped.
          done = static_cast<std::size_t>(cursor_.at - block);
          stops &= ~0ULL << done;
          continue;
        }
        // The run before the stop, then the stop's text: two moves of a fixed
        // size, each overwritten past its end by the next.
        std::memcpy(to, block + done, 64);
        to += i - done;
        std::memcpy(to, action.text, 8);
        to += action.length;
        line_open = !Text::EndsLine(action);
        done = i + Text::Length(action, block + i);
      }
    }
    TakeBackLetters(cursor_.at, cursor_.odd_run, segment);
    held_.start = nullptr;
    // Letters taken back are written again, so an open line stays open.
    line_mark_ = line_open ? kLineOpen : out_.Total();
  }

  // The ":" at colon in the block, which follows the letters of `scheme`;
  // the block's bytes before `done` are written, up to `to`. Writes the
  // address, or else the ":", and all before it. Returns where the block's
  // output goes on, or null when the scan goes on outside the block (the
  // address went past its end, or the input was read on) from the cursor,
  // which is set either way.
  char* BlockAddress(const Scheme& scheme, const Byte* block, std::size_t done, const Byte* colon, char* to,
                     Segment segment) {
    const Byte* const from = block + done;
    if (BeginsScheme(scheme, colon, from, done == 0 && cursor_.odd_run) && scheme.SlashesAt(colon + 1)) {
      const Byte* const first = colon - scheme.name.size();
      const Byte* const run_end = Text::UrlEnd(colon + 1 + scheme.slashes.size(), cursor_.end);
      // The usual address, which ends in the buffer, goes in moves of a
      // fixed size into the room the block has.
      if (run_end < cursor_.end && run_end - first <= 64) {
        std::memcpy(to, from, 64);
        to += first - from;
        out_.Commit(WriteAnchor(to, first, static_cast<std::size_t>(run_end - first)));
        cursor_.at = run_end;
        cursor_.odd_run = false;
        return cursor_.at - block < 64 ? out_.Reserve(kBlockRoom) : nullptr;
      }
    }
    // The rest, Colon() writes: a long address, a plain ":", or letters that
    // began in the block before, written with it.
    out_.Commit(to);
    if (done == 0) {
      TakeBackLetters(block, cursor_.odd_run, segment);
    } else {
      cursor_.at = from;
      cursor_.odd_run = false;
    }
    const std::uint64_t reads = reads_;
    Colon(colon);
    // A read moves the buffer's bytes: the block is gone.
    return reads == reads_ && cursor_.at - block < 64 ? out_.Reserve(kBlockRoom) : nullptr;
  }

  // Takes back the written letters just before `at`, which may begin a
  // scheme, so that the cursor stands at them again, with the lead run
  // before them. The block loop writes whole blocks, and only a ":" tells
  // whether their last letters were a scheme's.
  void TakeBackLetters(const Byte* at, bool odd_run, Segment segment) {
    static_assert(kLongestSchemeLetters <= OutputFile::kKeptTail);
    std::size_t letters = 0;
    while (letters < kLongestSchemeLetters && at - letters > segment.start &&
           IsSchemeLetter(at[-1 - static_cast<std::ptrdiff_t>(letters)])) {
      ++letters;
    }
    out_.TakeBack(letters);
    cursor_.at = at - letters;
    cursor_.odd_run = letters == 0 ? odd_run : OddLeadRunBefore(cursor_.at, segment.start, segment.odd_run);
  }

  // Makes n bytes from the cursor on available; everything before it is
  // written.
  bool Ensure(std::size_t n) {
    if (static_cast<std::size_t>(cursor_.end - cursor_.at) >= n) return true;
    in_.Advance(reinterpret_cast<const char*>(cursor_.at));
    const bool ok = in_.Ensure(n);
    Sync();
    ++reads_;
    return ok;
  }

  void Copy(const Byte* to) {
    out_.AppendRun(reinterpret_cast<const char*>(cursor_.at), static_cast<std::size_t>(to - cursor_.at));
    cursor_.at = to;
  }

  void EndLine() {
    out_.Append(kLineBreak);
    line_mark_ = out_.Total();
    cursor_.odd_run = false;
  }

  // Whether the lead bytes just before `at`, back to the segment start
  // `from`, and the run carried in from before it (`odd_run`) are odd in
  // number.
  static bool OddLeadRunBefore(const Byte* at, const Byte* from, bool odd_run) {
    const Byte* r = at;
    while (r > from && Text::IsLead(r[-1])) --r;
    const bool odd = ((at - r) & 1) != 0;
    return r == from ? odd != odd_run : odd;
  }

  // No stop byte lies between the cursor and the end of what was read: write
  // it and read on. The letters at the end may begin a scheme whose ":" is
  // still to come, and the first bytes of a character may be a stop once the
  // rest is read, so they stay, and the lead run before them is carried.
  bool Refill() {
    const Byte* keep = Text::Unfinished(cursor_.at, cursor_.end);
    if (keep == cursor_.end) {
      while (keep > cursor_.at && static_cast<std::size_t>(cursor_.end - keep) < kLongestSchemeLetters &&
             IsSchemeLetter(keep[-1])) {
        --keep;
      }
    }
    const bool odd_run = OddLeadRunBefore(keep, cursor_.at, cursor_.odd_run);
    Copy(keep);
    cursor_.odd_run = odd_run;
    return Ensure(static_cast<std::size_t>(cursor_.end - cursor_.at) + 1);
  }

  // The scheme whose letters end just before the ":" at colon, if they lie
  // in the segment that starts at `from` (where an odd lead run ends just
  // before it when `odd_run`) and begin a character. The one place that
  // decides it; what must follow the ":" its callers check.
  // InputFile's front padding makes the 8 bytes before the ":" readable.
  static const Scheme* SchemeBefore(const Byte* colon, const Byte* from, bool odd_run) {
    const Scheme* scheme = SchemeEndingWord(LoadWord(colon - 8));
    return scheme != nullptr && BeginsScheme(*scheme, colon, from, odd_run) ? scheme : nullptr;
  }
  // The second half, for a caller that has the scheme whose letters end
  // just before the ":".
  static bool BeginsScheme(const Scheme& scheme, const Byte* colon, const Byte* from, bool odd_run) {
    const std::size_t n = scheme.name.size();
    return static_cast<std::size_t>(colon - from) >= n && !OddLeadRunBefore(colon - n, from, odd_run);
  }

  // The ":" at colon, in the segment that starts at the cursor: an address
  // when a scheme's letters end just before it and what must follow it
  // does, else a plain ":". Writes the segment up to the address's end or
  // the ":".
  void Colon(const Byte* colon) {
    if (const Scheme* scheme = SchemeBefore(colon, cursor_.at, cursor_.odd_run)) {
      // All before the letters is written whatever comes; the letters wait
      // until what follows the ":" is read.
      Copy(colon - scheme->name.size());
      cursor_.odd_run = false;
      static_assert(kLongestScheme <= InputFile::kMinBuffer, "a scheme is read whole");
      if (Ensure(scheme->whole.size()) && scheme->SlashesAt(cursor_.at + scheme->name.size() + 1)) {
        return WriteAddress(cursor_.at + scheme->whole.size());
      }
      colon = cursor_.at + scheme->name.size();
    }
    Copy(colon);
    ++cursor_.at;
    out_.Append(':');
    cursor_.odd_run = false;
  }

  // Writes the address that begins at the cursor, whose URL characters go
  // on from `rest`.
  void WriteAddress(const Byte* rest) {
    const Byte* const first = cursor_.at;
    cursor_.at = Text::UrlEnd(rest, cursor_.end);
    if (cursor_.at < cursor_.end) return EmitAnchorInPlace(first, static_cast<std::size_t>(cursor_.at - first));
    // It goes on past what was read: gathered, then written.
    std::string& address = out_.scratch();
    address.assign(reinterpret_cast<const char*>(first), static_cast<std::size_t>(cursor_.at - first));
    while (Ensure(1)) {
      const Byte* const run = cursor_.at;
      cursor_.at = Text::UrlEnd(cursor_.at, cursor_.end);
      address.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(cursor_.at - run));
      if (cursor_.at < cursor_.end) break;
    }
    EmitAnchor(address);
  }

  // The usual short address, read from the input buffer, goes in moves of a
  // fixed size where they stay within the buffer and its padding.
  void EmitAnchorInPlace(const Byte* first, std::size_t n) {
    const char* address = reinterpret_cast<const char*>(first);
    if (n > 64 || first + 64 > cursor_.end + InputFile::kPadding || !out_.CanReserve(kAnchorRoom)) {
      return EmitAnchor(std::string_view(address, n));
    }
    out_.Commit(WriteAnchor(out_.Reserve(kAnchorRoom), first, n));
  }

  // Writes the anchor for the n <= 64 bytes at `first`, which must be
  // followed by 64 readable ones, at `to`; returns its end.
  static char* WriteAnchor(char* to, const Byte* first, std::size_t n) {
    static constexpr auto kOpen = Padded<16>(kAnchorOpen);
    static constexpr auto kMiddle = Padded<8>(kAnchorMiddle);
    static constexpr auto kClose = Padded<8>(kAnchorClose);
    std::memcpy(to, kOpen.data(), kOpen.size());
    to += kAnchorOpen.size();
    std::memcpy(to, first, 64);
    to += n;
    std::memcpy(to, kMiddle.data(), kMiddle.size());
    to += kAnchorMiddle.size();
    std::memcpy(to, first, 64);
    to += n;
    std::memcpy(to, kClose.data(), kClose.size());
    return to + kAnchorClose.size();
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

  // The block in hand: the last 64 bytes that NextStop() classified (none
  // when null), with their stops and the lead-run parity at their end.
  struct {
    const Byte* start = nullptr;
    std::uint64_t stops = 0;
    bool ends_odd_run = false;
  } held_;

  // The cursor: everything before `at` is written, and the input is read up
  // to `end`; `odd_run` when an odd run of lead bytes ends just before `at`.
  struct {
    const Byte* at = nullptr;
    const Byte* end = nullptr;
    bool odd_run = false;
  } cursor_;

  // How often the input was read on: each read may move the buffer's bytes,
  // so a pointer into it from before another read is stale.
  std::uint64_t reads_ = 0;

  // The output's size where this line began.
  std::uint64_t line_mark_ = 0;
  // A line mark that no output's size reaches: the line has begun.
  static constexpr std::uint64_t kLineOpen = ~std::uint64_t{0};
};

template <class Text>
void ConvertWith(OutputFile& out, InputFile& in) {
  BodyScan<Text>(out, in).Run();
}

}  // namespace
}  // namespace marbrook::scan
