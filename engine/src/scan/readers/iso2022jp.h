#pragma once

// ISO-2022-JP as the block loop sees it (the traits that generic/body_scan.h
// asks of an encoding), for a kernel's vector. A byte means what the set in
// force makes it, so the state is that set, and the stops are chosen by it:
//   ASCII, JIS-Roman  "<", ">", "&", ":", CR, LF, ESC, SO, SI and a byte
//                     above 0x7F;
//   JIS X 0208        any byte that is no pair's (outside 0x21-0x7E), and a
//                     pair's first byte that the next does not follow;
//   half-width kana,  every byte: a kana becomes its full-width form in
//   JIS X 0212        JIS X 0208, and a character of JIS X 0212, which no
//                     browser knows, its reference in ASCII.
// A designation or a shift is a rule, and changes the set. The page tracks
// its own set: a designation of the input writes nothing, and the page
// designates a set only before a character of it. Entities, links and line
// ends are written in ASCII, so that each line decodes on its own. A byte
// that no set takes is copied as it is and changes no set; one that the
// half-width katakana or JIS X 0212 lack is copied in ASCII, where it stands
// for itself.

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
// The page's set after an ESC copied as it is: one a reader cannot know, so
// that the page designates its set again before what follows.
constexpr std::uint8_t kUnknownPage = Index(Set::kHalfKana);
static_assert(Index(Set::kAscii) == kAsciiSet);

// The stops a set has: 0 those of ASCII and JIS-Roman, 1 those of a set of
// pairs, 2 every byte.
constexpr std::uint8_t kStopsOf[] = {0, 0, 1, 1, 2, 2};
// Its table of actions.
enum Table : std::uint8_t { kSingleTable, kPairTable, kKanaTable, kSupplementTable };
constexpr std::uint8_t kTableOf[] = {kSingleTable, kSingleTable, kPairTable, kPairTable, kSupplementTable, kKanaTable};

constexpr bool IsShared(unsigned b) {
  return b == '\r' || b == '\n' || b == iso2022jp::kEsc || b == iso2022jp::kShiftOut || b == iso2022jp::kShiftIn;
}

// The bytes that begin a line end, a designation or a shift, as in every set.
constexpr void SetShared(std::array<Action, 256>& t) {
  SetAction(t, '\r', kLineBreak, kLineEnd, 1, kAsciiSet);
  SetAction(t, '\n', kLineBreak, kBareLineEnd, 1, kAsciiSet);
  for (unsigned b : {iso2022jp::kEsc, iso2022jp::kShiftOut, iso2022jp::kShiftIn}) SetAction(t, b, "", kRule);
}
// A byte as it is, in whatever set the page is in, or in `set`.
constexpr void SetCopy(std::array<Action, 256>& t, unsigned b, std::uint8_t set) {
  const char byte[] = {static_cast<char>(b)};
  SetAction(t, b, std::string_view(byte, 1), kReplace, 1, set);
}

constexpr std::array<std::array<Action, 256>, 4> MakeTables() {
  std::array<std::array<Action, 256>, 4> t{};
  for (unsigned b = 0; b < 256; ++b) {
    if (!Escaped(b).empty()) SetAction(t[kSingleTable], b, Escaped(b), kReplace, 1, kAsciiSet);
    if (b > 0x7F) SetCopy(t[kSingleTable], b, kAnySet);
    if (!iso2022jp::IsPairByte(b)) SetCopy(t[kPairTable], b, kAnySet);
    if (iso2022jp::IsKanaByte(b)) {
      const auto& w = iso2022jp::kFullWidth[b - 0x21];
      SetAction(t[kKanaTable], b, std::string_view(w.data(), w.size()), kReplace, 1, Index(Set::kJis1983));
    } else {
      SetCopy(t[kKanaTable], b, kAsciiSet);
    }
    if (iso2022jp::IsPairByte(b)) {
      SetAction(t[kSupplementTable], b, "", kRule);
    } else {
      SetCopy(t[kSupplementTable], b, kAsciiSet);
    }
  }
  SetAction(t[kSingleTable], ':', ":", kColon);
  for (auto& table : t) SetShared(table);
  return t;
}
constexpr auto kTables = MakeTables();

// The same for a UTF-8 page, which has no sets: every text as it is, the
// kana widened in UTF-8, and what does not decode (a byte that no set
// takes, one that the set in force lacks) to the rule, which writes U+FFFD
// and counts it.
constexpr std::array<std::array<Action, 256>, 4> MakeUtf8Tables() {
  std::array<std::array<Action, 256>, 4> t{};
  for (unsigned b = 0; b < 256; ++b) {
    if (!Escaped(b).empty()) SetAction(t[kSingleTable], b, Escaped(b), kReplace);
    if (b > 0x7F) SetAction(t[kSingleTable], b, "", kRule);
    if (!iso2022jp::IsPairByte(b)) SetAction(t[kPairTable], b, "", kRule);
    if (iso2022jp::IsKanaByte(b)) {
      const auto& w = utf8::kFullWidth[b - 0x21];
      SetAction(t[kKanaTable], b, std::string_view(w.data(), w.size()), kReplace);
    } else {
      SetAction(t[kKanaTable], b, "", kRule);
    }
    SetAction(t[kSupplementTable], b, "", kRule);
  }
  SetAction(t[kSingleTable], ':', ":", kColon);
  for (auto& table : t) {
    SetAction(table, '\r', kLineBreak, kLineEnd);
    SetAction(table, '\n', kLineBreak, kBareLineEnd);
    for (unsigned b : {iso2022jp::kEsc, iso2022jp::kShiftOut, iso2022jp::kShiftIn}) SetAction(table, b, "", kRule);
  }
  return t;
}
constexpr auto kUtf8Tables = MakeUtf8Tables();
static_assert(OnlyCrEndsWithItsLf(kTables[0]) && OnlyCrEndsWithItsLf(kTables[1]) && OnlyCrEndsWithItsLf(kTables[2]) &&
              OnlyCrEndsWithItsLf(kTables[3]) && OnlyCrEndsWithItsLf(kUtf8Tables[0]) &&
              OnlyCrEndsWithItsLf(kUtf8Tables[1]) && OnlyCrEndsWithItsLf(kUtf8Tables[2]) &&
              OnlyCrEndsWithItsLf(kUtf8Tables[3]));
// Letters are taken back by looking back over them alone (body_scan.h): no
// designation ends in one.
static_assert(std::none_of(std::begin(iso2022jp::kDesignations), std::end(iso2022jp::kDesignations),
                           [](const iso2022jp::Designation& d) {
                             return IsSchemeLetter(static_cast<unsigned char>(d.bytes.back()));
                           }));

// The designations of three bytes, by the two bytes after their ESC as a
// little-endian word, and the set of each.
struct ShortDesignation {
  std::uint16_t after_esc;
  std::uint8_t set;
};
constexpr std::size_t kShortDesignationCount = [] {
  std::size_t n = 0;
  for (const iso2022jp::Designation& d : iso2022jp::kDesignations) n += d.bytes.size() == 3 ? 1u : 0u;
  return n;
}();
// ASCII and JIS X 0208-1983 first, which nearly all text designates: each
// is tried by a compare of its own. A UTF-8 page tries them as the parser
// lists them, since around the other order the compiler lays out its
// decoder a fiftieth worse, in instructions and in time.
constexpr bool IsCommon(Set s) { return s == Set::kAscii || s == Set::kJis1983; }
constexpr std::array<ShortDesignation, kShortDesignationCount> MakeShortDesignations(bool common_first) {
  std::array<ShortDesignation, kShortDesignationCount> t{};
  std::size_t n = 0;
  // In the first pass those that come first, in the parser's order.
  const auto later = [common_first](Set s) { return common_first && !IsCommon(s); };
  for (const bool pass : {false, true}) {
    for (const iso2022jp::Designation& d : iso2022jp::kDesignations) {
      if (d.bytes.size() != 3 || later(d.set) != pass) continue;
      t[n++] = {static_cast<std::uint16_t>(static_cast<unsigned char>(d.bytes[1]) |
                                           static_cast<unsigned char>(d.bytes[2]) << 8),
                Index(d.set)};
    }
  }
  return t;
}
constexpr auto kShortDesignations = MakeShortDesignations(true);
constexpr auto kShortDesignationsAsParsed = MakeShortDesignations(false);
// Each as the parser reads it, and no other (which all begin ESC "(" or
// ESC "$").
constexpr bool ShortDesignationsAgree(const std::array<ShortDesignation, kShortDesignationCount>& table) {
  for (const ShortDesignation& s : table) {
    if ((s.after_esc & 0xFF) != '(' && (s.after_esc & 0xFF) != '$') return false;
  }
  for (const unsigned second : {unsigned{'('}, unsigned{'$'}}) {
    for (unsigned third = 0; third < 256; ++third) {
      const char bytes[] = {static_cast<char>(iso2022jp::kEsc), static_cast<char>(second), static_cast<char>(third), 0};
      const iso2022jp::Parsed d = iso2022jp::ParseDesignation(std::string_view(bytes, 4));
      unsigned set = kNoDesignation;
      for (const ShortDesignation& s : table) {
        if (s.after_esc == (second | third << 8)) set = s.set;
      }
      if ((d.length == 3) != (set != kNoDesignation) || (d.length == 3 && Index(d.set) != set)) return false;
    }
  }
  return true;
}
static_assert(ShortDesignationsAgree(kShortDesignations) && ShortDesignationsAgree(kShortDesignationsAsParsed));

// The designations that the page writes, by set, padded for one move.
constexpr std::array<std::array<char, 8>, 6> MakeDesignations() {
  std::array<std::array<char, 8>, 6> t{};
  for (const iso2022jp::Designation& d : iso2022jp::kDesignations) {
    for (std::size_t k = 0; k < d.bytes.size(); ++k) t[Index(d.set)][k] = d.bytes[k];
  }
  return t;
}
constexpr auto kDesignations = MakeDesignations();
constexpr std::size_t kDesignationLength = 3;
static_assert(iso2022jp::DesignationOf(Set::kAscii).size() == kDesignationLength &&
              iso2022jp::DesignationOf(Set::kJisRoman).size() == kDesignationLength &&
              iso2022jp::DesignationOf(Set::kJis1978).size() == kDesignationLength &&
              iso2022jp::DesignationOf(Set::kJis1983).size() == kDesignationLength);

struct State {
  std::uint8_t set = Index(Set::kAscii);  // designated by the input
  std::uint8_t shifted = 0;               // by SO, until SI
  std::uint8_t current = Index(Set::kAscii);  // the set in force, where kept (Iso2022JpText::Current)
  std::uint8_t stops = kStopsOf[Index(Set::kAscii)];  // those of the set in force, which every stop asks for
  std::uint8_t page = Index(Set::kAscii);
  std::uint8_t before = Index(Set::kAscii);  // the page's set before its last designation
  std::uint64_t replaced = 0;                // on a UTF-8 page, the bytes that did not decode
};

}  // namespace iso

// `kToUtf8`: the page in UTF-8, each character decoded as the WHATWG
// Encoding Standard's decoder reads it (and JIS X 0212 and the shifted
// katakana, which it has none for, by the index and the table), a byte that
// does not decode as U+FFFD.
template <class V, bool kToUtf8 = false>
struct Iso2022JpText {
  using State = iso::State;
  using Carry = Nothing;
  static constexpr bool kStateful = true;
  static constexpr bool kTranscodes = kToUtf8;
  static constexpr bool kOneByteStops = [] {
    for (std::size_t t = 0; t < iso::kTables.size(); ++t) {
      if (!EveryStopTakesOneByte(iso::kTables[t]) || !EveryStopTakesOneByte(iso::kUtf8Tables[t])) return false;
    }
    return true;
  }();
  static std::uint64_t Replaced(const State& s) { return s.replaced; }
  // The set the text is in: kept for a page in its own encoding (a
  // twentieth fewer instructions), worked out for a UTF-8 page, whose
  // decoding the compiler lays out a tenth worse around the kept one. The
  // kind of its stops, which every stop asks for, is kept for both.
  static unsigned Current(const State& s) {
    if constexpr (kToUtf8) return s.shifted != 0 ? iso::Index(iso2022jp::Set::kHalfKana) : s.set;
    return s.current;
  }
  static void Keep(State& s) {
    const std::uint8_t current = s.shifted != 0 ? iso::Index(iso2022jp::Set::kHalfKana) : s.set;
    if constexpr (!kToUtf8) s.current = current;
    s.stops = iso::kStopsOf[current];
  }
  static constexpr std::ptrdiff_t kLookahead = 0;
  // An action's text, after the page's designations before the run and
  // before the text.
  static constexpr std::size_t kLongestAction =
      LongestAction(iso::kTables[iso::kSingleTable]) + 2 * iso::kDesignationLength;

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
  static Carry CarryBefore(const Byte*, const Byte*, Carry) { return {}; }
  static bool OddLeadRunBefore(const Byte*, const Byte*, Carry) { return false; }

  static const Action& ActionAt(const Byte* s, const State& state) {
    return (kToUtf8 ? iso::kUtf8Tables : iso::kTables)[iso::kTableOf[Current(state)]][*s];
  }

  // A set of pairs' run is written by whole pairs.
  static std::size_t PairParity(const State& s) { return s.stops & 1; }

  // The page's designation of `set`, where it is in another.
  static char* Enter(State& s, std::uint8_t set, char* to) {
    if (kToUtf8 || set == kAnySet || set == s.page) return to;
    return Designated(s, set, to);
  }
  // The set the input designated, never kAnySet, which a run asks for.
  static char* EnterRun(State& s, char* to) {
    if (kToUtf8 || s.set == s.page) return to;
    return Designated(s, s.set, to);
  }
  static char* Designated(State& s, std::uint8_t set, char* to) {
    std::memcpy(to, iso::kDesignations[set].data(), 8);
    s.before = s.page;
    s.page = set;
    return to + iso::kDesignationLength;
  }

  struct Taken {
    std::size_t bytes;
    char* to;
  };
  // A pair's first byte at p that no second follows (`followed`: the next
  // byte, a stop, is in the buffer): "<", ">" and "&" as entities, since a
  // browser may read the lone byte as ASCII; any other as it is. On a UTF-8
  // page U+FFFD, which takes the next byte along where a browser's decoder
  // does: one that is no pair's and begins nothing.
  static Taken Unpaired(State& s, const Byte* p, char* to, bool followed) {
    if constexpr (kToUtf8) {
      const bool along = followed && !iso2022jp::IsPairByte(p[1]) && !iso::IsShared(p[1]);
      return {along ? 2u : 1u, Replace(s, to)};
    }
    if (Escaped(*p).empty()) {
      *to = static_cast<char>(*p);
      return {1, to + 1};
    }
    return {1, Lost(s, *p, to)};
  }

  static char* Replace(State& s, char* to) {
    ++s.replaced;
    return PutPacked(to, kReplacementPacked);
  }

  struct Written {
    char* to;
    std::size_t taken;
  };
  // A run of the set in force, decoded onto a UTF-8 page: ASCII as it is,
  // JIS-Roman's yen sign and overline, pairs by index jis0208. A set of
  // pairs' run comes whole (PairParity).
  static Written Decode(State& s, char* to, const Byte* p, std::size_t n, bool) {
    if (s.stops == 0) {
      const bool roman = Current(s) == iso::Index(iso2022jp::Set::kJisRoman);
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
      s.replaced += IsReplacement(form);
      to = PutPacked(to, form);
    }
    return {to, n & ~std::size_t{1}};
  }

  // A byte that the set lacks, in ASCII, where it stands for itself; markup
  // as its entity.
  static char* Lost(State& s, Byte b, char* to) {
    to = Enter(s, kAsciiSet, to);
    const std::string_view text = Escaped(b).empty() ? std::string_view(reinterpret_cast<const char*>(&b), 1) : Escaped(b);
    std::memcpy(to, text.data(), text.size());
    return to + text.size();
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
  template <std::size_t... I>
  static unsigned ShortDesignationOf(std::uint16_t after, std::index_sequence<I...>) {
    unsigned set = kNoDesignation;
    constexpr auto& t = kToUtf8 ? iso::kShortDesignationsAsParsed : iso::kShortDesignations;
    (void)((after == t[I].after_esc ? (set = t[I].set, true) : false) || ...);
    return set;
  }
  static void Designate(State& s, unsigned set) {
    s.set = static_cast<std::uint8_t>(set);
    Keep(s);
  }

  // A designation, a shift, or a pair of JIS X 0212, at s.
  static Taken Rule(State& s, const Byte* p, char* to) {
    const unsigned b = *p;
    if constexpr (kToUtf8) {
      if (b != iso2022jp::kEsc && b != iso2022jp::kShiftOut && b != iso2022jp::kShiftIn) {
        // JIS X 0212, or a byte that does not decode.
        if (Current(s) != iso::Index(iso2022jp::Set::kJisX0212) || !iso2022jp::IsPairByte(b)) return {1, Replace(s, to)};
        if (!iso2022jp::IsPairByte(p[1])) return {1, Replace(s, to)};
        const std::uint32_t form = kJis0212Forms[(b - 0x21) * 94 + p[1] - 0x21];
        s.replaced += IsReplacement(form);
        return {2, PutPacked(to, form)};
      }
    }
    if (b == iso2022jp::kEsc) {
      const iso2022jp::Parsed d =
          iso2022jp::ParseDesignation(std::string_view(reinterpret_cast<const char*>(p), iso2022jp::kLongestDesignation));
      if (d.length != 0) {
        s.set = iso::Index(d.set);
        Keep(s);
        return {d.length, to};
      }
      if constexpr (kToUtf8) return {1, Replace(s, to)};
      // Copied, but what the page writes next must not complete it into a
      // designation that a browser would take: the page designates its set
      // again first, and ESC ESC is none.
      *to = static_cast<char>(b);
      s.page = iso::kUnknownPage;
      return {1, to + 1};
    }
    if (b == iso2022jp::kShiftOut || b == iso2022jp::kShiftIn) {
      s.shifted = b == iso2022jp::kShiftOut;
      Keep(s);
      return {1, to};
    }
    // JIS X 0212: a character as its reference; a pair that the set lacks,
    // and a first byte alone, byte by byte.
    if (!iso2022jp::IsPairByte(p[1])) return {1, Lost(s, p[0], to)};
    const char32_t code = iso2022jp::Jis0212(p[0], p[1]);
    if (code == 0) return {2, Lost(s, p[1], Lost(s, p[0], to))};
    to = Enter(s, kAsciiSet, to);
    char digits[8];
    std::size_t n = 0;
    for (auto c = static_cast<std::uint32_t>(code); c != 0; c /= 10) digits[n++] = static_cast<char>('0' + c % 10);
    *to++ = '&';
    *to++ = '#';
    while (n > 0) *to++ = digits[--n];
    *to++ = ';';
    return {2, to};
  }

  // Takes back the n letters just written, and the page's designation that
  // was written for them, where it was.
  static char* TakeBack(State& s, char* to, std::size_t n) {
    to -= n;
    if constexpr (kToUtf8) return to;
    if (s.page != s.before && std::memcmp(to - iso::kDesignationLength, iso::kDesignations[s.page].data(),
                                          iso::kDesignationLength) == 0) {
      to -= iso::kDesignationLength;
      s.page = s.before;
    }
    return to;
  }
  static bool MayBeginScheme(const State& s) { return s.stops == 0; }

  static bool EndsLine(const Byte*, const Byte* at) { return at[-1] == '\r' || at[-1] == '\n'; }
  static UrlRun UrlRunFrom(const Byte* p, const Byte* end) { return scan::UrlRunFrom<V>(p, end); }
};

}  // namespace
}  // namespace marbrook::scan
