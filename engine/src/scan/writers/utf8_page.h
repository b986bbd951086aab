#pragma once

// The writer of a UTF-8 page for a text in another encoding: every run
// between two stops goes to the reader's decoder, which writes each
// character in UTF-8 as the WHATWG Encoding Standard's decoder reads it and
// the half-width katakana widened, so that the stops are only the page's
// markup; a byte that does not decode becomes U+FFFD, and the writer counts
// each.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scan/generic/actions.h"
#include "scan/generic/utf8_forms.h"
#include "scan/scan.h"
#include "scan/utf8/rules.h"

namespace marbrook::scan {
namespace {

template <class Reader>
struct Utf8Page {
  // Runs are decoded, the kana in them widened on the way: only the markup
  // is a stop.
  static constexpr bool kDecodes = true;

  // How often a byte or more did not decode.
  struct State {
    std::uint64_t replaced = 0;
  };
  static constexpr std::size_t kAroundText = 0;

  // A half-width kana's full-width form, in UTF-8.
  static constexpr std::string_view KanaText(std::string_view, std::size_t slot) {
    return {utf8::kFullWidth[slot].data(), utf8::kFullWidth[slot].size()};
  }
  // A byte that does not decode where it stands: to the reader's rule, which
  // gives it to Unmapped.
  template <std::size_t N>
  static constexpr void SetUndecoded(std::array<Action, N>& t, unsigned b, std::uint8_t) {
    SetAction(t, b, "", kRule);
  }

  static std::uint64_t Replaced(const State& page) { return page.replaced; }

  // The n bytes at `from`, decoded, whole.
  static char* Run(const typename Reader::State& text, State& page, char* to, const Byte* from, std::size_t n) {
    return Reader::Decode(text, to, from, n, true, page.replaced).to;
  }
  // The same at a block's end: a character that the end cuts waits for the
  // next block, but at the data's end (`at_end`), where it is an error; or
  // the reader's decoder reads it on past the end (UTF-8, EUC-JP).
  static Written RunToEnd(const typename Reader::State& text, State& page, char* to, const Byte* from, std::size_t n,
                          bool at_end) {
    return Reader::Decode(text, to, from, n, at_end, page.replaced);
  }

  // Takes back the n letters just written: ASCII, decoded as they were.
  static char* TakeBack(State&, char* to, const Byte*, std::size_t n) { return to - n; }
  static void Forget(State&) {}

  // The page has no sets.
  static char* Enter(State&, std::uint8_t, char* to) { return to; }

  // A pair's first byte at p that no second follows: U+FFFD, which takes
  // the next byte along where the decoder does (`along`).
  static Taken Lone(State& page, const Byte*, char* to, bool along) { return {along ? 2u : 1u, Replace(page, to)}; }
  // Bytes that make no character: one U+FFFD.
  static char* Unmapped(State& page, const Byte*, std::size_t, char* to) { return Replace(page, to); }
  // A character that the text's sets hold beyond what the standard's decoder
  // knows (JIS X 0212): as the text means it.
  static char* Character(State&, char32_t code, char* to) { return PutPacked(to, Utf8Packed(code)); }
  // An escape that designates nothing.
  static char* StrayEscape(State& page, Byte, char* to) { return Replace(page, to); }

 private:
  static char* Replace(State& page, char* to) {
    ++page.replaced;
    return PutPacked(to, kReplacementPacked);
  }
};

}  // namespace
}  // namespace marbrook::scan
