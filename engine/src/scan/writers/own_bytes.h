#pragma once

// The writer of a page in the text's own encoding: every run between two
// stops is the text's own bytes, copied in one move of a fixed size, and a
// stop's text (an entity, a line break, a kana's full-width form) is put in
// place of its bytes.
//
// A text with sets (ISO-2022-JP) has a page with sets too, and the page
// keeps its own: it designates a set only before something written in it,
// and writes the input's designations and shifts not at all. So each line's
// markup is in ASCII, and what a reader of the page takes for the set in
// force is always the one its bytes are in.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "scan/generic/actions.h"
#include "scan/generic/rules.h"
#include "scan/scan.h"

namespace marbrook::scan {
namespace {

template <class Reader>
struct OwnBytes {
  // Runs are copied, not decoded: every byte the page changes is a stop.
  static constexpr bool kDecodes = false;

  // The set the page is in, for a text with sets; and, for letters taken
  // back, the set it was in before its last designation before a run, and
  // where in the input that run began.
  struct Sets {
    std::uint8_t page = kAsciiSet;
    std::uint8_t before = kAsciiSet;
    const Byte* entered = nullptr;
  };
  using State = std::conditional_t<Reader::kStateful, Sets, Nothing>;
  // What the page may write around a stop's text: its designation before the
  // run and before the text.
  static constexpr std::size_t kAroundText = [] {
    if constexpr (Reader::kStateful) {
      return 2 * Reader::kPageDesignationLength;
    } else {
      return std::size_t{0};
    }
  }();

  // A half-width kana's full-width form, given in the text's encoding.
  static constexpr std::string_view KanaText(std::string_view own, std::size_t) { return own; }
  // A byte that does not decode where it stands: copied as it is, in `set`.
  template <std::size_t N>
  static constexpr void SetUndecoded(std::array<Action, N>& t, unsigned b, std::uint8_t set) {
    const char byte[] = {static_cast<char>(b)};
    SetAction(t, b, std::string_view(byte, 1), kReplace, 1, set);
  }

  static std::uint64_t Replaced(const State&) { return 0; }

  // The n bytes at `from`, followed by 64 readable ones, as they are, in the
  // set the text is in.
  static char* Run(const typename Reader::State& text, State& page, char* to, const Byte* from, std::size_t n) {
    if constexpr (Reader::kStateful) {
      if (n == 0) return to;
      if (Reader::RunSet(text) != page.page) {
        page.before = page.page;
        page.entered = from;
        to = Designate(page, Reader::RunSet(text), to);
      }
    }
    std::memcpy(to, from, 64);
    return to + n;
  }
  // The same at a block's end, where a character may go on past it: the
  // page takes its bytes as they come.
  static Written RunToEnd(const typename Reader::State& text, State& page, char* to, const Byte* from, std::size_t n,
                          bool) {
    return {Run(text, page, to, from, n), n};
  }

  // Takes back the n letters just written, from `first` in the input, to be
  // written again as a scheme's: with the designation written for them,
  // where their run began with one.
  static char* TakeBack(State& page, char* to, const Byte* first, std::size_t n) {
    to -= n;
    if constexpr (Reader::kStateful) {
      if (first == page.entered) {
        to -= Reader::kPageDesignationLength;
        page.page = page.before;
        page.entered = nullptr;
      }
    }
    return to;
  }
  // Where the input was read on, and its bytes moved: no run there began
  // with a designation.
  static void Forget(State& page) {
    if constexpr (Reader::kStateful) page.entered = nullptr;
  }

  // The page's designation of `set` (kAnySet: whatever it is in), where it
  // is in another.
  static char* Enter(State& page, std::uint8_t set, char* to) {
    if constexpr (Reader::kStateful) {
      if (set == kAnySet || set == page.page) return to;
      return Designate(page, set, to);
    } else {
      return to;
    }
  }

  // What a text with sets may meet beyond its runs and its table's texts.
  //
  // A pair's first byte at p that no second follows, whatever the next
  // byte: "<", ">" and "&" as entities, since a browser may read the lone
  // byte as ASCII; any other as it is.
  static Taken Lone(State& page, const Byte* p, char* to, bool) {
    if (Escaped(*p).empty()) {
      *to = static_cast<char>(*p);
      return {1, to + 1};
    }
    return {1, Lost(page, *p, to)};
  }
  // The n bytes at p, which make no character of the set in force: in
  // ASCII, where each stands for itself, markup as its entity.
  static char* Unmapped(State& page, const Byte* p, std::size_t n, char* to) {
    for (std::size_t k = 0; k < n; ++k) to = Lost(page, p[k], to);
    return to;
  }
  // A character that no set of the page holds (JIS X 0212, which no
  // browser knows): its reference, in ASCII.
  static char* Character(State& page, char32_t code, char* to) {
    to = Enter(page, kAsciiSet, to);
    char digits[8];
    std::size_t n = 0;
    for (auto c = static_cast<std::uint32_t>(code); c != 0; c /= 10) digits[n++] = static_cast<char>('0' + c % 10);
    *to++ = '&';
    *to++ = '#';
    while (n > 0) *to++ = digits[--n];
    *to++ = ';';
    return to;
  }
  // An escape that designates nothing, copied. What the page writes next
  // must not complete it into a designation that a browser would take: the
  // page designates its set again first, and ESC ESC is none.
  static char* StrayEscape(State& page, Byte escape, char* to) {
    *to = static_cast<char>(escape);
    page.page = Reader::kNoPageSet;
    return to + 1;
  }

 private:
  static char* Designate(State& page, std::uint8_t set, char* to) {
    std::memcpy(to, Reader::kPageDesignations[set].data(), 8);
    page.page = set;
    return to + Reader::kPageDesignationLength;
  }
  static char* Lost(State& page, Byte b, char* to) {
    to = Enter(page, kAsciiSet, to);
    const std::string_view text = Escaped(b).empty() ? std::string_view(reinterpret_cast<const char*>(&b), 1) : Escaped(b);
    std::memcpy(to, text.data(), text.size());
    return to + text.size();
  }
};

}  // namespace
}  // namespace marbrook::scan
