#pragma once

// The conversion of a body's lines, written once for every reader, writer
// and family: a kernel is a reader of the text (readers/) and a writer of
// the page (writers/), built over a family's vector in that family's own
// unit (avx2/, portable/), so everything here has internal linkage.
//
// The text is taken 64 bytes at a time. The reader classifies each block and
// chooses its stops for the state the text is in; everything between two
// stops is one run, which the writer copies in one move of a fixed size
// into room the output keeps past its buffer, or decodes. Most stops only
// put a short text in place of a byte or two, from the reader's table for
// the page; a ":" may end a scheme's letters; and in a text with sets the
// rest (its escape sequences and shifts) go to the reader's rule, which may
// change the set and so the stops.
//
// The input is read in buffers. Only bytes that the next read cannot change
// the meaning of are converted: while more is to come, the last kHold bytes
// of a buffer wait for it (a CR whose LF may follow, the first bytes of a
// character or an escape sequence, the "//" after a scheme's ":"), and so
// do scheme letters just before them; the bytes past the data are zeros, so
// that at the input's end a block is classified as if nothing followed.
//
// What a reader gives (cp932.h is one):
//   Vector, State, Carry  its family's vector; the set in force, if the text
//                         has sets (kStateful); what a block carries to the
//                         next (CP932's lead-run parity)
//   Classify<kKana>(p, carry), Stops(masks, state), CarryAt(masks, carry, n)
//                         a block's classification, the stops in the state
//                         (kana too where the page stops at them), and what
//                         is carried to byte n
//   IsSecondByte(at, from, carry)
//                         whether a letter is a character's second byte
//   ActionAt<Page>(s, state), kLongestAction<Page>, kOneByteStops<Page>
//                         what the stop at s becomes on the page
//   EndsLine(from, at), kLookahead, Decode (for a UTF-8 page)
//   and, with sets: PairParity(state), ShortDesignationAt(p),
//   Designate(state, set), Rule<Page>, Unpaired<Page>
// What a writer gives (own_bytes.h, utf8_page.h):
//   State, kDecodes       the page's own state; whether runs are decoded
//   Run, RunToEnd         a run, whole, or cut by a block's end
//   Enter(state, set, to) the page's designation before a stop's text
//   TakeBack, Forget      letters written again as a scheme's
//   Replaced(state)       how often it wrote U+FFFD

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "buffers.h"
#include "scan/generic/actions.h"
#include "scan/generic/classify.h"
#include "scan/generic/references.h"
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

template <class Reader, template <class> class Writer>
class BodyScan {
 public:
  using Page = Writer<Reader>;
  using Text = typename Reader::State;
  using PageState = typename Page::State;
  using Carry = typename Reader::Carry;
  using Masks = typename Reader::Masks;

  BodyScan(OutputFile& out, InputFile& in) : out_(out), in_(in) {}

  // Returns how many times a byte or more that did not decode were written
  // as U+FFFD, for a page in another encoding than the text's.
  std::uint64_t Run() {
    Sync();
    floor_ = {at_, Carry{}};
    for (;;) {
      const Byte* const limit = in_.ended() ? end_ : HeldBack(end_ - kHold);
      if (at_ < limit && Blocks(limit)) continue;
      if (in_.ended()) break;
      Refill();
    }
    // The input's end ends a line that has begun.
    if (LineOpen()) {
      char* to = Page::Enter(page_, kAsciiSet, out_.Reserve(kBlockRoom));
      std::memcpy(to, kLineBreak.data(), kLineBreak.size());
      out_.Commit(to + kLineBreak.size());
    }
    in_.Advance(reinterpret_cast<const char*>(at_));
    return Page::Replaced(page_);
  }

 private:
  static_assert(Reader::kLookahead <= kHold);
  static constexpr std::size_t kLongestAction = Reader::template kLongestAction<Page>;
  static constexpr bool kOneByteStops = Reader::template kOneByteStops<Page>;
  // What WriteAnchor() may write, overrun included, after the page's set.
  static constexpr std::size_t kAnchorRoom =
      8 + kAnchorOpen.size() + 64 + kAnchorMiddle.size() + 64 + kAnchorClose.size() + 64;
  // Output a block may write: the longest action for each byte at most, then
  // an anchor or a move's overrun.
  static constexpr std::size_t kBlockRoom = kLongestAction * 64 + kAnchorRoom;
  static_assert(kBlockRoom <= OutputFile::kSlack, "a block's output fits the room past the buffer");

  // Where the data read last begins, and what is carried to it: nothing
  // before it is in the buffer.
  struct Floor {
    const Byte* at;
    Carry carry;
  };

  // The block loop's cursor, states and output, in locals, which no store
  // through a char* may change.
  struct Cursor {
    const Byte* at;
    Carry carry;
    Text text;
    PageState page;
    char* to;
  };
  // Where a block leaves the loop: on to the next, or to read on first,
  // before the block or (kReadOn) past the cursor, where it was read on.
  enum class Left { kNext, kReadFirst, kReadOn };

  // The blocks from the cursor while it is before `limit`; leaves where the
  // input must be read on first, false when before `limit`.
  bool Blocks(const Byte* const limit) {
    Cursor c{at_, carry_, text_, page_, out_.Reserve(kBlockRoom)};
    const char* const room = out_.limit();
    while (c.at < limit) {
      if (c.to > room) c.to = Drain(c.to);
      const auto rest = static_cast<std::size_t>(limit - c.at);
      // A whole block, which most are, without the tests of a part.
      const Left left = !Reader::kStateful && rest >= 64 ? Block<true>(c, room, 64)
                                                         : Block<false>(c, room, std::min<std::size_t>(rest, 64));
      if (left == Left::kNext) continue;
      if (left == Left::kReadOn) {
        Sync(at_, Carry{}, c.text, c.page, nullptr);
        return true;
      }
      Sync(c.at, c.carry, c.text, c.page, c.to);
      return false;
    }
    Sync(c.at, c.carry, c.text, c.page, c.to);
    return true;
  }

  // The block at the cursor, whose first `valid` bytes are converted now:
  // all 64 where `kWhole`, which the compiler then knows.
  template <bool kWhole>
  [[gnu::always_inline]] Left Block(Cursor& c, const char* const room, const std::size_t valid_bytes) {
    const std::size_t valid = kWhole ? 64 : valid_bytes;
    const Byte* const block = c.at;
    const Carry carried = c.carry;
    const Masks masks = Reader::template Classify<!Page::kDecodes>(block, c.carry);
    std::uint64_t stops = Reader::Stops(masks, c.text);
    if constexpr (!kWhole) stops &= Below(valid);
    std::size_t done = 0;  // the block's bytes before this are written
    for (;;) {
      if (stops == 0) {
        // The rest of the block is one run; a stop's bytes may have taken
        // the scan a byte or two past it.
        if (done >= valid) {
          c.at = block + done;
          c.carry = Carry{};
          return Left::kNext;
        }
        std::size_t end = valid;
        if constexpr (Reader::kStateful) {
          // The first byte of a pair whose second is still to come.
          if (((valid - done) & Reader::PairParity(c.text)) != 0) {
            if (block + valid != end_) {
              --end;
            } else {
              c.to = Page::Run(c.text, c.page, c.to, block + done, valid - 1 - done);
              c.to = Reader::template Unpaired<Page>(c.text, c.page, block + valid - 1, c.to, false).to;
              c.at = block + valid;
              return Left::kNext;
            }
          }
        }
        // A character that the block's end cuts waits for the next, but at
        // the data's end, or is read on past it by the decoder (which may
        // then take more than the block's bytes).
        const Written written = Page::RunToEnd(c.text, c.page, c.to, block + done, end - done, block + end == end_);
        c.to = written.to;
        end = done + written.taken;
        c.at = block + end;
        if (end != 64) c.carry = Reader::CarryAt(masks, carried, end);
        // Nothing to do here before the input is read on.
        return c.at == block ? Left::kReadFirst : Left::kNext;
      }
      const std::size_t i = static_cast<std::size_t>(__builtin_ctzll(stops));
      stops &= stops - 1;
      if constexpr (Reader::kStateful) {
        if (((i - done) & Reader::PairParity(c.text)) != 0) {
          c.to = Page::Run(c.text, c.page, c.to, block + done, i - 1 - done);
          // The stop's byte may go with it, as one that does not decode.
          const Taken unpaired = Reader::template Unpaired<Page>(c.text, c.page, block + i - 1, c.to, true);
          c.to = unpaired.to;
          done = i - 1 + unpaired.bytes;
          if (done > i) continue;
        }
        // A designation of three bytes, as often as text changes its set:
        // the run before it in the set it ends, and the stops of the next.
        if (const unsigned set = Reader::ShortDesignationAt(block + i); set != kNoDesignation) {
          c.to = Page::Run(c.text, c.page, c.to, block + done, i - done);
          Reader::Designate(c.text, set);
          done = i + 3;
          stops = Reader::Stops(masks, c.text) & Below(valid) & ~Below(done);
          continue;
        }
      }
      const Action& action = Reader::template ActionAt<Page>(block + i, c.text);
      if (action.kind >= kColon) [[unlikely]] {
        if (action.kind == kColon) {
          const Step step = Colon(block, i, done, c.to, done == 0 ? carried : Carry{}, c.text, c.page);
          c.to = step.to;
          c.page = step.page;
          if (step.done == kReadOn) return Left::kReadOn;
          if (c.to > room) c.to = Drain(c.to);
          done = step.done;
          if (done >= valid) {
            c.at = block + done;
            c.carry = Carry{};
            return Left::kNext;
          }
          // What the colon took in the block: its later stops hold.
          stops &= ~Below(done);
          continue;
        }
        if constexpr (Reader::kStateful) {
          c.to = Page::Run(c.text, c.page, c.to, block + done, i - done);
          const Taken taken = Reader::template Rule<Page>(c.text, c.page, block + i, c.to);
          done = i + taken.bytes;
          c.to = taken.to;
          // The set, and so the stops, may have changed.
          stops = Reader::Stops(masks, c.text) & Below(valid) & ~Below(done);
          continue;
        }
      }
      c.to = Page::Run(c.text, c.page, c.to, block + done, i - done);
      c.to = Page::Enter(c.page, action.set, c.to);
      std::memcpy(c.to, action.text, 8);
      c.to += action.length;
      done = i + (kOneByteStops ? 1 : action.advance) + TakesLf(block + i);
    }
  }

  char* Drain(char* to) {
    out_.Commit(to);
    return out_.Reserve(kBlockRoom);
  }

  // Where the block loop goes on after a ":": the bytes of the block before
  // `done` are written, up to `to`; kReadOn where the input was read on, and
  // the cursor is past what was written.
  struct Step {
    std::size_t done;
    char* to;
    PageState page;
  };
  static constexpr std::size_t kReadOn = SIZE_MAX;

  // The ":" at byte i of the block, its bytes before `done` written up to
  // `to`, and `carry` carried to `done`: an address where the letters of a
  // scheme end just before it, and begin a character, and what must follow
  // the ":" does; else a plain ":".
  [[gnu::always_inline]] Step Colon(const Byte* block, std::size_t i, std::size_t done, char* to, Carry carry,
                                    const Text& text, PageState page) {
    const Byte* const colon = block + i;
    const Byte* const from = block + done;
    const Scheme* const scheme = SchemeEndingWord(LoadWord(colon - 8));
    const Byte* const first = scheme == nullptr ? colon : colon - scheme->letters;
    const bool begins = scheme != nullptr && first >= floor_.at &&
                        !(first < from ? Reader::IsSecondByte(first, floor_.at, floor_.carry)
                                       : Reader::IsSecondByte(first, from, carry)) &&
                        scheme->SlashesAt(colon + 1);
    if (!begins) {
      to = Page::Run(text, page, to, from, i + 1 - done);
      return {i + 1, to, page};
    }
    // Letters written at the end of the block before take their place again.
    if (first < from) {
      to = Page::TakeBack(page, to, first, static_cast<std::size_t>(from - first));
    } else {
      to = Page::Run(text, page, to, from, static_cast<std::size_t>(first - from));
    }
    to = Page::Enter(page, kAsciiSet, to);
    const Byte* const after = colon + 1 + scheme->slashes;
    const UrlRun rest = UrlRunFrom<typename Reader::Vector>(after, end_);
    const Byte* const end = rest.end;
    const auto n = static_cast<std::size_t>(end - first);
    if (end == end_ && !in_.ended()) [[unlikely]] {
      Gather(first, end, to);
      Page::Forget(page);
      return {kReadOn, nullptr, page};
    }
    // An "&" that the text would read as a reference is rare: written apart.
    // (A value reads one only where a text would.)
    if (n > 64 || (rest.ampersands != 0 && ReadsReference(first, n, static_cast<std::size_t>(after - first),
                                                          rest.ampersands))) [[unlikely]] {
      to = WriteApart(first, n, to);
    } else {
      to = WriteAnchor(to, first, n);
    }
    return {static_cast<std::size_t>(end - block), to, page};
  }

  // Whether an "&" of the n bytes at `first`, the first `skipped` of which
  // are a scheme, begins a reference: those after the scheme are
  // `ampersands` (UrlRun).
  [[gnu::noinline]] static bool ReadsReference(const Byte* first, std::size_t n, std::size_t skipped,
                                               std::uint64_t ampersands) {
    for (std::uint64_t a = ampersands; a != 0; a &= a - 1) {
      const std::size_t k = skipped + static_cast<std::size_t>(__builtin_ctzll(a)) + 1;
      if (BeginsReferenceInText(reinterpret_cast<const char*>(first + k), n - std::min(k, n))) return true;
    }
    return false;
  }

  [[gnu::noinline]] char* WriteApart(const Byte* first, std::size_t n, char* to) {
    out_.Commit(to);
    EmitAnchor(std::string_view(reinterpret_cast<const char*>(first), n));
    return out_.Reserve(kBlockRoom);
  }

  // An address from `first` that goes on past what was read, its bytes up
  // to `end` read: gathered, then written; the cursor is left past it.
  [[gnu::noinline]] void Gather(const Byte* first, const Byte* end, char* to) {
    out_.Commit(to);
    HeldAddress& held = out_.held_address();
    held.Clear();
    held.Append(std::string_view(reinterpret_cast<const char*>(first), static_cast<std::size_t>(end - first)));
    at_ = end;
    while (Ensure(1)) {
      const Byte* const run = at_;
      floor_ = {run, Carry{}};
      at_ = UrlRunFrom<typename Reader::Vector>(at_, end_).end;
      held.Append(std::string_view(reinterpret_cast<const char*>(run), static_cast<std::size_t>(at_ - run)));
      if (at_ < end_) break;
    }
    const auto append = [this](std::string_view text) { out_.Append(text); };
    out_.Append(kAnchorOpen);
    held.ForEach(kReferenceLookahead, [&](std::string_view piece, std::string_view after) {
      AppendLinkText(piece, after, true, append);
    });
    out_.Append(kAnchorMiddle);
    held.ForEach(kReferenceLookahead, [&](std::string_view piece, std::string_view after) {
      AppendLinkText(piece, after, false, append);
    });
    out_.Append(kAnchorClose);
    held.Clear();
    last_open_ = true;
  }

  // Writes the anchor for the n <= 64 bytes at `first`, which must be
  // followed by 64 readable ones, at `to`; returns its end.
  static char* WriteAnchor(char* to, const Byte* first, std::size_t n) {
    static constexpr auto kOpen = Padded<16>(kAnchorOpen);
    static constexpr auto kMiddle = Padded<8>(kAnchorMiddle);
    static constexpr auto kClose = Padded<8>(kAnchorClose);
    // Read once, written twice.
    std::array<Byte, 64> address;
    std::memcpy(address.data(), first, 64);
    std::memcpy(to, kOpen.data(), kOpen.size());
    to += kAnchorOpen.size();
    std::memcpy(to, address.data(), 64);
    to += n;
    std::memcpy(to, kMiddle.data(), kMiddle.size());
    to += kAnchorMiddle.size();
    std::memcpy(to, address.data(), 64);
    to += n;
    std::memcpy(to, kClose.data(), kClose.size());
    return to + kAnchorClose.size();
  }

  void EmitAnchor(std::string_view address) {
    const auto append = [this](std::string_view text) { out_.Append(text); };
    out_.Append(kAnchorOpen);
    AppendLinkText(address, true, append);
    out_.Append(kAnchorMiddle);
    AppendLinkText(address, false, append);
    out_.Append(kAnchorClose);
  }

  // Whether a line has begun that no line end has ended: every byte of a
  // line is written, or is a line's end.
  bool LineOpen() const { return at_ != floor_.at ? !Reader::EndsLine(floor_.at, at_) : last_open_; }

  // Where the blocks stop before `limit`, the first byte that waits for the
  // next read: before the letters just before it where that byte may go on
  // with them as a scheme's, which are then read again with what follows.
  // A character's second byte is no letter of its own.
  const Byte* HeldBack(const Byte* const limit) const {
    if (limit <= at_ || !(IsSchemeLetter(*limit) || *limit == ':')) return limit;
    std::size_t letters = 0;
    while (letters < kLongestSchemeLetters && limit - letters > at_ && IsSchemeLetter(limit[-1 - static_cast<std::ptrdiff_t>(letters)])) {
      ++letters;
    }
    if (letters != 0 && Reader::IsSecondByte(limit - letters, floor_.at, floor_.carry)) --letters;
    return limit - letters;
  }

  // Reads on; what was not converted is kept.
  void Refill() {
    last_open_ = LineOpen();
    Page::Forget(page_);
    Ensure(static_cast<std::size_t>(end_ - at_) + 1);
    floor_ = {at_, carry_};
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
  void Sync(const Byte* at, Carry carry, const Text& text, const PageState& page, char* to) {
    at_ = at;
    carry_ = carry;
    text_ = text;
    page_ = page;
    if (to != nullptr) out_.Commit(to);
  }

  OutputFile& out_;
  InputFile& in_;
  // Everything before at_ is written; the input is read up to end_.
  const Byte* at_ = nullptr;
  const Byte* end_ = nullptr;
  Carry carry_{};
  Text text_{};
  PageState page_{};
  Floor floor_{};
  // Whether a line was open where the data before the floor ended.
  bool last_open_ = false;
};

template <class Reader, template <class> class Writer>
std::uint64_t ConvertWith(OutputFile& out, InputFile& in) {
  return BodyScan<Reader, Writer>(out, in).Run();
}

}  // namespace
}  // namespace marbrook::scan
