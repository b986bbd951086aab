#pragma once

// The reader of ISO-2022-JP text, for a family's vector. A byte means what
// the set in force makes it, so the reader's state is that set, and the
// stops are chosen by it:
//   ASCII, JIS-Roman  "<", ">", "&", ":", CR, LF, ESC, SO, SI and a byte
//                     above 0x7F;
//   JIS X 0208        any byte that is no pair's (outside 0x21-0x7E), and a
//                     pair's first byte that the next does not follow;
//   half-width kana,  every byte: a kana becomes its full-width form, and
//   JIS X 0212        a character of JIS X 0212, which no browser knows,
//                     what the page makes of it (Page::Character).
// A designation or a shift is a rule, and changes the set; the page writes
// its own designations (writers/own_bytes.h), or none on a UTF-8 page. A
// byte that the set in force lacks, or that no set takes, is the page's to
// write (Page::SetUndecoded, Page::Unmapped): copied as it is on a page of
// the text's own bytes, U+FFFD on a UTF-8 page.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

#include "scan/generic/actions.h"
#include "scan/generic/byte_set.h"
#include "scan/generic/classify.h"
#include "scan/generic/rules.h"
#include "scan/generic/utf8_forms.h"
#include "scan/iso2022jp/rules.h"
#include "scan/scan.h"

namespace marbrook::scan {
namespace {

namespace iso {

using iso2022jp::Set;
constexpr std::uint8_t Index(Set s) { return static_cast<std::uint8_t>(s); }
static_assert(Index(Set::kAscii) == kAsciiSet);

// The kind of stops a set has: 0 those of ASCII and JIS-Roman, 1 those of a
// set of pairs, 2 every byte.
constexpr std::uint8_t kStopsOf[] = {0, 0, 1, 1, 2, 2};
// Its table of actions.
enum Table : std::uint8_t { kSingleTable, kPairTable, kKanaTable, kSupplementTable };
constexpr std::uint8_t kTableOf[] = {kSingleTable, kSingleTable, kPairTable, kPairTable, kSupplementTable, kKanaTable};
constexpr std::size_t kTableCount = 4;

constexpr bool IsShared(unsigned b) {
  return b == '\r' || b == '\n' || b == iso2022jp::kEsc || b == iso2022jp::kShiftOut || b == iso2022jp::kShiftIn;
}

// What each stop becomes in each kind of set, on the page `Page`: markup and
// line ends in ASCII, so that each line decodes on its own, a kana's
// full-width form in JIS X 0208 (or the page's own form), and a byte that
// the set does not decode as the page writes it.
template <class Page>
constexpr std::array<std::array<Action, 256>, kTableCount> MakeTables() {
  std::array<std::array<Action, 256>, kTableCount> t{};
  for (unsigned b = 0; b < 256; ++b) {
    if (!Escaped(b).empty()) SetAction(t[kSingleTable], b, Escaped(b), kReplace, 1, kAsciiSet);
    // A byte that no set takes, copied in whatever set the page is in.
    if (b > 0x7F) Page::SetUndecoded(t[kSingleTable], b, kAnySet);
    if (!iso2022jp::IsPairByte(b)) Page::SetUndecoded(t[kPairTable], b, kAnySet);
    // A byte that the kana or JIS X 0212 lack, copied in ASCII, where it
    // stands for itself.
    if (iso2022jp::IsKanaByte(b)) {
      const auto& w = iso2022jp::kFullWidth[b - 0x21];
      SetAction(t[kKanaTable], b, Page::KanaText(std::string_view(w.data(), w.size()), b - 0x21), kReplace, 1,
                Index(Set::kJis1983));
    } else {
      Page::SetUndecoded(t[kKanaTable], b, kAsciiSet);
    }
    if (iso2022jp::IsPairByte(b)) {
      SetAction(t[kSupplementTable], b, "", kRule);
    } else {
      Page::SetUndecoded(t[kSupplementTable], b, kAsciiSet);
    }
  }
  SetAction(t[kSingleTable], ':', ":", kColon);
  // The bytes that begin a line end, a designation or a shift, as in every
  // set.
  for (auto& table : t) {
    SetAction(table, '\r', kLineBreak, kLineEnd, 1, kAsciiSet);
    SetAction(table, '\n', kLineBreak, kBareLineEnd, 1, kAsciiSet);
    for (unsigned b : {iso2022jp::kEsc, iso2022jp::kShiftOut, iso2022jp::kShiftIn}) SetAction(table, b, "", kRule);
  }
  return t;
}
template <class Page>
constexpr std::array<std::array<Action, 256>, kTableCount> CheckedTables() {
  constexpr std::array<std::array<Action, 256>, kTableCount> t = MakeTables<Page>();
  static_assert(std::all_of(t.begin(), t.end(), [](const auto& table) { return OnlyCrEndsWithItsLf(table); }));
  return t;
}
// Letters that a block's end parts from their ":" are taken back by looking
// back over them alone (body_scan.h): no designation ends in one.
static_assert(std::none_of(std::begin(iso2022jp::kDesignations), std::end(iso2022jp::kDesignations),
                           [](const iso2022jp::Designation& d) {
                             return IsSchemeLetter(static_cast<unsigned char>(d.bytes.back()));
                           }));

// The designations of three bytes, by the two bytes after their ESC as a
// little-endian word, and the set of each: ASCII and JIS X 0208-1983 first,
// which nearly all text designates, and then the others in the parser's
// order.
struct ShortDesignation {
  std::uint16_t after_esc;
  std::uint8_t set;
};
constexpr std::size_t kShortDesignationCount = [] {
  std::size_t n = 0;
  for (const iso2022jp::Designation& d : iso2022jp::kDesignations) n += d.bytes.size() == 3 ? 1u : 0u;
  return n;
}();
constexpr bool IsCommon(Set s) { return s == Set::kAscii || s == Set::kJis1983; }
constexpr std::array<ShortDesignation, kShortDesignationCount> MakeShortDesignations() {
  std::array<ShortDesignation, kShortDesignationCount> t{};
  std::size_t n = 0;
  for (const bool common : {true, false}) {
    for (const iso2022jp::Designation& d : iso2022jp::kDesignations) {
      if (d.bytes.size() != 3 || IsCommon(d.set) != common) continue;
      t[n++] = {static_cast<std::uint16_t>(static_cast<unsigned char>(d.bytes[1]) |
                                           static_cast<unsigned char>(d.bytes[2]) << 8),
                Index(d.set)};
    }
  }
  return t;
}
constexpr auto kShortDesignations = MakeShortDesignations();
// Each as the parser reads it, and no other (which all begin ESC "(" or
// ESC "$").
constexpr bool ShortDesignationsAgree() {
  for (const ShortDesignation& s : kShortDesignations) {
    if ((s.after_esc & 0xFF) != '(' && (s.after_esc & 0xFF) != '$') return false;
  }
  for (const unsigned second : {unsigned{'('}, unsigned{'$'}}) {
    for (unsigned third = 0; third < 256; ++third) {
      const char bytes[] = {static_cast<char>(iso2022jp::kEsc), static_cast<char>(second), static_cast<char>(third), 0};
      const iso2022jp::Parsed d = iso2022jp::ParseDesignation(std::string_view(bytes, 4));
      unsigned set = kNoDesignation;
      for (const ShortDesignation& s : kShortDesignations) {
        if (s.after_esc == (second | third << 8)) set = s.set;
      }
      if ((d.length == 3) != (set != kNoDesignation) || (d.length == 3 && Index(d.set) != set)) return false;
    }
  }
  return true;
}
static_assert(ShortDesignationsAgree());

// The designations that the page writes, by set, padded for one move.
constexpr std::array<std::array<char, 8>, 6> MakeDesignations() {
  std::array<std::array<char, 8>, 6> t{};
  for (const iso2022jp::Designation& d : iso2022jp::kDesignations) {
    for (std::size_t k = 0; k < d.bytes.size(); ++k) t[Index(d.set)][k] = d.bytes[k];
  }
  return t;
}
constexpr std::size_t kDesignationLength = 3;
static_assert(iso2022jp::DesignationOf(Set::kAscii).size() == kDesignationLength &&
              iso2022jp::DesignationOf(Set::kJisRoman).size() == kDesignationLength &&
              iso2022jp::DesignationOf(Set::kJis1978).size() == kDesignationLength &&
              iso2022jp::DesignationOf(Set::kJis1983).size() == kDesignationLength);

}  // namespace iso

template <class V>
struct Iso2022JpReader {
  using Vector = V;
  using Carry = Nothing;
  static constexpr bool kStateful = true;
  static constexpr std::ptrdiff_t kLookahead = 0;

  // The set in force, and the kind of its stops, which every stop asks for.
  struct State {
    std::uint8_t set = iso::Index(iso2022jp::Set::kAscii);  // designated by the input
    std::uint8_t shifted = 0;                               // by SO, until SI
    std::uint8_t current = iso::Index(iso2022jp::Set::kAscii);
    std::uint8_t stops = iso::kStopsOf[iso::Index(iso2022jp::Set::kAscii)];
  };

  // For the page's own designations (writers/own_bytes.h): the set a run is
  // written in, the bytes that designate each set, and a set the page never
  // designates, which it is in where it cannot know (after an ESC copied).
  static std::uint8_t RunSet(const State& s) { return s.set; }
  static constexpr auto kPageDesignations = iso::MakeDesignations();
  static constexpr std::size_t kPageDesignationLength = iso::kDesignationLength;
  static constexpr std::uint8_t kNoPageSet = iso::Index(iso2022jp::Set::kHalfKana);
  static_assert(!iso2022jp::IsPageSet(iso2022jp::Set::kHalfKana));

  template <class Page>
  static constexpr auto kTables = iso::CheckedTables<Page>();
  // An action's text, after the page's designations around it.
  template <class Page>
  static constexpr std::size_t kLongestAction = LongestAction(kTables<Page>[iso::kSingleTable]) + Page::kAroundText;
  template <class Page>
  static constexpr bool kOneByteStops =
      std::all_of(kTables<Page>.begin(), kTables<Page>.end(), [](const auto& t) { return EveryStopTakesOneByte(t); });

  // The stops of each kind of set (iso::kStopsOf).
  struct Masks {
    std::uint64_t by_kind[3];
  };
  // The bytes that are no pair's are `pair`'s.
  struct Tests {
    V single, pair, cr, lf;
  };
  struct Bits {
    std::uint64_t single = 0, pair = 0, cr = 0, lf = 0;
    void Add(const Tests& t, unsigned k) {
      single |= std::uint64_t{t.single.Bits()} << k;
      pair |= std::uint64_t{t.pair.Bits()} << k;
      cr |= std::uint64_t{t.cr.Bits()} << k;
      lf |= std::uint64_t{t.lf.Bits()} << k;
    }
  };

  // The stops of ASCII and JIS-Roman but SO and LF, which one shuffle tells.
  static constexpr ByteSet kSingleStops =
      ByteSet::Of([](unsigned b) { return IsStopByte(b) || b == iso2022jp::kEsc || b == iso2022jp::kShiftIn; });
  // The kana are stops in their set on every page, as every byte of it is.
  template <bool>
  static Masks Classify(const Byte* p, Carry&) {
    static_assert((iso2022jp::kShiftOut | 1) == iso2022jp::kShiftIn);
    const Bits b = ForEachVector<V, Bits>(p, [](const Byte*, V v) {
      return Tests{v.template AnyOf<kSingleStops>() | (v.With(1) == iso2022jp::kShiftIn) | v.High(),
                   v.BelowOrHigh(0x21) | (v == 0x7F), v == '\r', v == '\n'};
    });
    // A LF just after a CR is part of that line end, in every set.
    const std::uint64_t after_cr = b.lf & (b.cr << 1);
    return {{(b.single | b.lf) & ~after_cr, b.pair & ~after_cr, ~after_cr}};
  }
  static_assert(iso2022jp::IsPairByte(0x21) && iso2022jp::IsPairByte(0x7E) && !iso2022jp::IsPairByte(0x7F));
  static std::uint64_t Stops(const Masks& m, const State& s) {
    // By branches, not an index: guessed right, they do not wait for the
    // state.
    return s.stops == 0 ? m.by_kind[0] : s.stops == 1 ? m.by_kind[1] : m.by_kind[2];
  }
  static Carry CarryAt(const Masks&, Carry, std::size_t) { return {}; }
  static bool IsSecondByte(const Byte*, const Byte*, Carry) { return false; }

  template <class Page>
  static const Action& ActionAt(const Byte* s, const State& state) {
    return kTables<Page>[iso::kTableOf[state.current]][*s];
  }

  // A set of pairs' run is written by whole pairs.
  static std::size_t PairParity(const State& s) { return s.stops & 1; }

  // A pair's first byte at p that no second follows (`followed`: the next
  // byte, a stop, is in the buffer). The standard's decoder takes the next
  // byte along into the error where it is no pair's and begins nothing.
  template <class Page>
  static Taken Unpaired(const State&, typename Page::State& page, const Byte* p, char* to, bool followed) {
    return Page::Lone(page, p, to, followed && !iso2022jp::IsPairByte(p[1]) && !iso::IsShared(p[1]));
  }

  // Decodes a run of the set in force onto a UTF-8 page: ASCII as it is,
  // JIS-Roman's yen sign and overline, pairs by index jis0208. A set of
  // pairs' run comes whole (PairParity).
  static Written Decode(const State& s, char* to, const Byte* p, std::size_t n, bool, std::uint64_t& replaced) {
    if (s.stops == 0) {
      const bool roman = s.current == iso::Index(iso2022jp::Set::kJisRoman);
      for (std::size_t k = 0; k < n; ++k) {
        const unsigned b = p[k];
        if (roman && (b == 0x5C || b == 0x7E)) {
          to = PutPacked(to, Utf8Packed(b == 0x5C ? 0xA5 : 0x203E));
        } else {
          *to++ = static_cast<char>(b);
        }
      }
      return {to, n};
    }
    for (std::size_t k = 0; k + 1 < n; k += 2) {
      const std::uint32_t form = kJis0208Forms[static_cast<std::size_t>((p[k] - 0x21) * 94 + p[k + 1] - 0x21)];
      replaced += IsReplacement(form);
      to = PutPacked(to, form);
    }
    return {to, n & ~std::size_t{1}};
  }

  // By a compare for each, not a table: a branch that is guessed right lets
  // the scan go on before the bytes are read, as text changes its set.
  static unsigned ShortDesignationAt(const Byte* p) {
    if (p[0] != iso2022jp::kEsc) return kNoDesignation;
    std::uint16_t after;
    std::memcpy(&after, p + 1, 2);
    if constexpr (std::endian::native == std::endian::big) after = __builtin_bswap16(after);
    return ShortDesignationOf(after, std::make_index_sequence<iso::kShortDesignationCount>());
  }
  static void Designate(State& s, unsigned set) {
    s.set = static_cast<std::uint8_t>(set);
    Keep(s);
  }

  // A designation, a shift, a pair of JIS X 0212, or a byte the page does
  // not copy, at p.
  template <class Page>
  static Taken Rule(State& s, typename Page::State& page, const Byte* p, char* to) {
    const unsigned b = *p;
    if (b == iso2022jp::kEsc) {
      const iso2022jp::Parsed d =
          iso2022jp::ParseDesignation(std::string_view(reinterpret_cast<const char*>(p), iso2022jp::kLongestDesignation));
      if (d.length == 0) return {1, Page::StrayEscape(page, *p, to)};
      s.set = iso::Index(d.set);
      Keep(s);
      return {d.length, to};
    }
    if (b == iso2022jp::kShiftOut || b == iso2022jp::kShiftIn) {
      s.shifted = b == iso2022jp::kShiftOut;
      Keep(s);
      return {1, to};
    }
    // JIS X 0212: a pair that the set lacks, and a first byte alone, make no
    // character.
    if (s.current != iso::Index(iso2022jp::Set::kJisX0212) || !iso2022jp::IsPairByte(b) ||
        !iso2022jp::IsPairByte(p[1])) {
      return {1, Page::Unmapped(page, p, 1, to)};
    }
    const char32_t code = iso2022jp::Jis0212(p[0], p[1]);
    if (code == 0) return {2, Page::Unmapped(page, p, 2, to)};
    return {2, Page::Character(page, code, to)};
  }

  static bool EndsLine(const Byte*, const Byte* at) { return at[-1] == '\r' || at[-1] == '\n'; }

 private:
  template <std::size_t... I>
  static unsigned ShortDesignationOf(std::uint16_t after, std::index_sequence<I...>) {
    unsigned set = kNoDesignation;
    (void)((after == iso::kShortDesignations[I].after_esc ? (set = iso::kShortDesignations[I].set, true) : false) ||
           ...);
    return set;
  }
  // The set in force, and the kind of its stops, after a designation or a
  // shift.
  static void Keep(State& s) {
    s.current = s.shifted != 0 ? iso::Index(iso2022jp::Set::kHalfKana) : s.set;
    s.stops = iso::kStopsOf[s.current];
  }
};

}  // namespace
}  // namespace marbrook::scan
