#pragma once

// The conversion of a body's lines, written once for every kernel and every
// encoding: each kernel's translation unit includes it with its encoding's
// traits and its own instruction set, so everything here has internal
// linkage.
//
// The text is taken 64 bytes at a time. A kernel classifies each block, the
// traits choose its stops for the state the text is in, and everything
// between two stops is copied in one move of a fixed size into room the
// output keeps for a block. Most stops only put a short text in place of a
// byte or two, from a table; the rest (a ":" that may end a scheme's letters,
// and in an encoding with a state its escape sequences and shifts) go to
// the traits' rules.
//
// The input is read in buffers. Only bytes that the next read cannot change
// the meaning of are converted: while more is to come, the last kHold bytes
// of a buffer wait for it (a CR whose LF may follow, the first bytes of a
// character or an escape sequence, the letters of a scheme), and the bytes
// past the data are zeros, so that at the input's end a block is classified
// as if nothing followed.
//
// What the traits `Text` supply:
//   State                 what the text carries from byte to byte (the set
//                         in force), and Stops() chooses by; empty where
//                         nothing is carried
//   Masks, Classify(p, carry)
//                         a block's classification, with what is carried
//                         from block to block (CP932's lead-run parity)
//   Stops(masks, state), Colons(masks)
//                         the stops for the state, and those that may be a
//                         ":" (every stop, where a kernel cannot tell)
//   CarryAt(masks, carry, n)
//                         what is carried to byte n of a block, for a block
//                         cut short by the data's end
//   ActionAt(s, state)    what the stop at s becomes (actions.h)
//   Rule(scan, ...)       the stops that are no simple action
//   IsLead(b), UrlEnd(p, end)
//   kLookahead            the bytes after a block that Classify() reads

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

// The bytes of a block from its start below n, as a mask.
inline std::uint64_t Below(std::size_t n) { return n >= 64 ? ~0ULL : (1ULL << n) - 1; }

// The bytes a stop may need after it before it can be converted (a CR's LF,
// a character's further bytes, an escape sequence, the "//" after a
// scheme's ":"), and the classifiers' look ahead.
inline constexpr std::ptrdiff_t kHold = 8;
static_assert(2 * kHold <= InputFile::kMinBuffer, "a buffer holds more than it keeps back");

template <class Text>
class BodyScan {
 public:
  using State = typename Text::State;
  using Carry = typename Text::Carry;

  BodyScan(OutputFile& out, InputFile& in) : out_(out), in_(in) {}

  void Run() {
    Sync();
    floor_ = {at_, Carry{}};
    segment_ = at_;
    for (;;) {
      const Byte* const limit = in_.ended() ? end_ : end_ - kHold;
      if (at_ < limit) {
        Blocks(limit);
        continue;
      }
      if (in_.ended()) break;
      Refill();
    }
    // The input's end ends a line that has begun.
    if (LineOpen()) EndLine();
    in_.Advance(reinterpret_cast<const char*>(at_));
  }

  // For the traits' rules. ------------------------------------------------

  OutputFile& out() { return out_; }
  State& state() { return state_; }

 private:
  static_assert(Text::kLookahead <= kHold);
  // What WriteAnchor() may write, overrun included.
  static constexpr std::size_t kAnchorRoom =
      kAnchorOpen.size() + 64 + kAnchorMiddle.size() + 64 + kAnchorClose.size() + 64;
  // Output a block may write: the longest action for each byte at most, then
  // an anchor or a move's overrun.
  static constexpr std::size_t kBlockRoom = Text::kLongestAction * 64 + kAnchorRoom;
  static_assert(kBlockRoom <= OutputFile::kSlack, "a block's output fits the room past the buffer");

  // Where the data read last begins, and what is carried to it: nothing
  // before it is in the buffer.
  struct Floor {
    const Byte* at;
    Carry carry;
  };

  // The blocks from the cursor while it is before `limit`, with the state
  // in locals; leaves where the input must be read on first.
  void Blocks(const Byte* const limit) {
    const Byte* at = at_;
    Carry carry = carry_;
    const Byte* segment = segment_;  // where the bytes since the last stop begin
    char* to = out_.Reserve(kBlockRoom);
    while (at < limit) {
      if (to > out_.limit()) to = Drain(to);
      const Byte* const block = at;
      const std::size_t valid = static_cast<std::size_t>(std::min<std::ptrdiff_t>(limit - block, 64));
      const Carry carried = carry;
      const typename Text::Masks masks = Text::Classify(block, carry);
      std::uint64_t stops = Text::Stops(masks, state_) & Below(valid);
      const std::uint64_t colons = Text::Colons(masks);
      std::size_t done = 0;  // the block's bytes before this are written
      for (;;) {
        if (stops == 0) {
          // The rest of the block is one run; a stop's bytes may have
          // taken the scan a byte or two past it.
          std::memcpy(to, block + done, 64);
          if (done != 0) segment = block + done;
          if (done < valid) {
            to += valid - done;
            at = block + valid;
            if (valid != 64) carry = Text::CarryAt(masks, carried, valid);
          } else {
            at = block + done;
            carry = Carry{};
          }
          break;
        }
        const std::size_t i = static_cast<std::size_t>(__builtin_ctzll(stops));
        stops &= stops - 1;
        const Action& action = Text::ActionAt(block + i, state_);
        if ((colons >> i & 1) != 0 && (Text::kExactColons || action.kind == kColon)) {
          const Scheme* const scheme = SchemeEndingWord(LoadWord(block + i - 8));
          if (scheme != nullptr && IsAddress(*scheme, block + i, block + done, done == 0 ? carried : Carry{}))
              [[unlikely]] {
            const Byte* const end = Address(*scheme, block + i, block + done, to);
            if (end == nullptr) {
              // Read on: the block is gone.
              Sync(at_, Carry{}, at_, nullptr);
              return;
            }
            if (to > out_.limit()) to = Drain(to);
            done = static_cast<std::size_t>(end - block);
            if (done >= valid) {
              at = segment = end;
              carry = Carry{};
              break;
            }
            // The address ended within the block: its later stops hold.
            stops &= ~Below(done);
            continue;
          }
        }
        std::memcpy(to, block + done, 64);
        to += i - done;
        std::memcpy(to, action.text, 8);
        to += action.length;
        done = i + action.advance + (block[i + 1] == action.then);
      }
    }
    Sync(at, carry, segment, to);
  }

  char* Drain(char* to) {
    out_.Commit(to);
    return out_.Reserve(kBlockRoom);
  }

  // Whether the ":" at colon, after the letters of `scheme`, begins an
  // address: the letters begin a character, after the segment's start
  // `from` (with `carry` carried to it) or, before it, in the buffer, and
  // what must follow the ":" does.
  bool IsAddress(const Scheme& scheme, const Byte* colon, const Byte* from, Carry carry) const {
    const Byte* const first = colon - scheme.name.size();
    if (first < floor_.at) return false;
    if (first < from) {
      from = floor_.at;
      carry = floor_.carry;
    }
    return !Text::OddLeadRunBefore(first, from, carry) && scheme.SlashesAt(colon + 1);
  }

  // Writes the address whose scheme's ":" is at colon, with everything
  // from `from` up to it, at `to`: letters before `from` were written,
  // and take their place again. Returns where the address ends, with `to`
  // past it; null where the input was read on to find its end, and the
  // cursor is there.
  const Byte* Address(const Scheme& scheme, const Byte* colon, const Byte* from, char*& to) {
    const Byte* const first = colon - scheme.name.size();
    if (first < from) {
      to -= from - first;
    } else {
      std::memcpy(to, from, 64);
      to += first - from;
    }
    const Byte* const end = Text::UrlEnd(colon + 1 + scheme.slashes.size(), end_);
    const auto n = static_cast<std::size_t>(end - first);
    if (end == end_ && !in_.ended()) {
      // It goes on past what was read: gathered, then written.
      out_.Commit(to);
      std::string& address = out_.scratch();
      address.assign(reinterpret_cast<const char*>(first), n);
      at_ = end;
      while (Ensure(1)) {
        const Byte* const run = at_;
        floor_ = {run, Carry{}};
        at_ = Text::UrlEnd(at_, end_);
        address.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(at_ - run));
        if (at_ < end_) break;
      }
      EmitAnchor(address);
      last_open_ = true;
      return nullptr;
    }
    if (n <= 64) {
      to = WriteAnchor(to, first, n);
    } else {
      out_.Commit(to);
      EmitAnchor(std::string_view(reinterpret_cast<const char*>(first), n));
      to = out_.Reserve(kBlockRoom);
    }
    return end;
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

  void EndLine() { out_.Append(kLineBreak); }

  // Whether a line has begun that no line end has ended: every byte of a
  // line is written, or is a line's end.
  bool LineOpen() const { return at_ != floor_.at ? !Text::EndsLine(floor_.at, at_) : last_open_; }

  // Reads on. The letters just written may begin a scheme whose ":" is
  // still to come: they are taken back, to be read again with it.
  void Refill() {
    std::size_t letters = 0;
    while (letters < kLongestSchemeLetters && at_ - letters > std::max(floor_.at, segment_) &&
           IsSchemeLetter(at_[-1 - static_cast<std::ptrdiff_t>(letters)])) {
      ++letters;
    }
    if (letters != 0) {
      out_.TakeBack(letters);
      at_ -= letters;
      carry_ = Text::CarryBefore(at_, floor_.at, floor_.carry);
    }
    last_open_ = LineOpen();
    Ensure(static_cast<std::size_t>(end_ - at_) + 1);
    floor_ = {at_, carry_};
    segment_ = at_;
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

  void Sync() {
    at_ = reinterpret_cast<const Byte*>(in_.cur());
    end_ = reinterpret_cast<const Byte*>(in_.end());
  }
  void Sync(const Byte* at, Carry carry, const Byte* segment, char* to) {
    at_ = at;
    carry_ = carry;
    segment_ = segment;
    if (to != nullptr) out_.Commit(to);
  }

  OutputFile& out_;
  InputFile& in_;
  // Everything before at_ is written; the input is read up to end_.
  const Byte* at_ = nullptr;
  const Byte* end_ = nullptr;
  Carry carry_{};
  Floor floor_{};
  // Where the bytes since the last stop begin: letters before it are no
  // scheme's.
  const Byte* segment_ = nullptr;
  State state_{};
  // Whether a line was open where the data before the floor ended.
  bool last_open_ = false;
};

template <class Text>
void ConvertWith(OutputFile& out, InputFile& in) {
  BodyScan<Text>(out, in).Run();
}

}  // namespace
}  // namespace marbrook::scan
