#pragma once

// What a browser reads as a character reference after an "&" (the HTML
// Standard's tokenizer): "#" and a digit, or "x" and a hex digit; a name of
// its table and the ";" it takes; or one of the older names that it reads
// without the ";": in an element's text even before more letters, so that
// "&copy=1" shows "©=1", in an attribute's value only where neither a
// letter, a digit nor "=" follows. A link writes such an "&" as "&amp;", in
// its href and in its text, and so leads to and shows its address.

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

#include "tables/html_references.h"

namespace marbrook::scan {

inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
// By a table: the run of a reference's letters is looked at byte by byte.
inline constexpr auto kAlphanumeric = [] {
  std::array<bool, 256> t{};
  for (unsigned b = 0; b < 256; ++b) t[b] = (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
  return t;
}();
inline bool IsAsciiAlphanumeric(char c) { return kAlphanumeric[static_cast<unsigned char>(c)]; }

// An older name of at most six letters as one number, its letters from the
// top byte down: compared without a call.
constexpr std::uint64_t PackedName(std::string_view name) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < 8; ++i) key = key << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
  return key;
}

// The older names by their packed letters, open addressed: a look costs a
// multiplication and a probe or two.
constexpr std::size_t kLegacySlots = 512;
constexpr std::size_t SlotOf(std::uint64_t key) { return (key * 0x9E3779B97F4A7C15u) >> 55; }
constexpr auto kLegacyKeys = [] {
  std::array<std::uint64_t, kLegacySlots> slots{};
  for (std::string_view name : tables::kLegacyReferenceNames) {
    std::size_t at = SlotOf(PackedName(name));
    while (slots[at] != 0) at = (at + 1) % kLegacySlots;
    slots[at] = PackedName(name);
  }
  return slots;
}();
constexpr bool IsLegacyName(std::uint64_t key) {
  for (std::size_t at = SlotOf(key);; at = (at + 1) % kLegacySlots) {
    if (kLegacyKeys[at] == key) return true;
    if (kLegacyKeys[at] == 0) return false;
  }
}
static_assert(std::all_of(std::begin(tables::kLegacyReferenceNames), std::end(tables::kLegacyReferenceNames),
                          [](std::string_view name) { return IsLegacyName(PackedName(name)); }));
constexpr std::size_t kLongestLegacyName = 6;
// The lengths of the older names that begin with each pair of letters, a
// bit for each: most of an address's parameters begin none, or none as
// short as their letters, and need no search.
constexpr auto kLegacyLengths = [] {
  std::array<std::uint8_t, 128 * 128> lengths{};
  for (std::string_view name : tables::kLegacyReferenceNames) {
    lengths[static_cast<unsigned>(name[0]) * 128 + static_cast<unsigned>(name[1])] |=
        static_cast<std::uint8_t>(1u << name.size());
  }
  return lengths;
}();
static_assert(std::all_of(std::begin(tables::kLegacyReferenceNames), std::end(tables::kLegacyReferenceNames),
                          [](std::string_view name) { return name.size() >= 2 && name.size() <= kLongestLegacyName; }));

// The longest older name, of the `lengths` that may match, that the letters
// `packed` (from the top byte down) begin with, or 0: the letters are
// packed once, then fewer of them kept.
inline std::size_t LongestLegacyName(std::uint64_t packed, unsigned lengths) {
  for (; lengths != 0; lengths ^= 1u << (std::bit_width(lengths) - 1)) {
    const auto n = static_cast<std::size_t>(std::bit_width(lengths) - 1);
    if (IsLegacyName(packed & ~(~std::uint64_t{0} >> (8 * n)))) return n;
  }
  return 0;
}

// Whether what comes `after` an "&", up to the text's or the value's end,
// begins a reference there.
inline bool BeginsReference(std::string_view after, bool in_attribute = false) {
  if (after.empty()) return false;
  if (after[0] == '#') {
    if (after.size() > 1 && IsAsciiDigit(after[1])) return true;
    return after.size() > 2 && (after[1] == 'x' || after[1] == 'X') &&
           std::isxdigit(static_cast<unsigned char>(after[2])) != 0;
  }
  std::size_t run = 0;
  while (run < after.size() && IsAsciiAlphanumeric(after[run])) ++run;
  if (run == 0) return false;
  if (run < after.size() && after[run] == ';' &&
      std::binary_search(std::begin(tables::kReferenceNames), std::end(tables::kReferenceNames), after.substr(0, run))) {
    return true;
  }
  if (run < 2) return false;
  const unsigned pair = static_cast<unsigned>(after[0]) * 128 + static_cast<unsigned>(after[1]);
  const std::size_t most = std::min(run, kLongestLegacyName);
  unsigned lengths = kLegacyLengths[pair] & ((2u << most) - 1);
  if (lengths == 0) return false;
  // A value takes the longest older name.
  std::uint64_t letters = 0;
  for (std::size_t i = 0; i < most; ++i) letters |= std::uint64_t{static_cast<unsigned char>(after[i])} << (56 - 8 * i);
  const std::size_t n = LongestLegacyName(letters, lengths);
  if (n == 0) return false;
  return !in_attribute || n == after.size() || (!IsAsciiAlphanumeric(after[n]) && after[n] != '=');
}

// The same in a text, for the n bytes after an "&" at p inside an address,
// where 8 bytes at p may be read: most are a parameter, letters and "=",
// which its first word settles; the rest go to BeginsReference.
inline bool BeginsReferenceInText(const char* p, std::size_t n) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);  // the first byte lowest
  // Bit 7 of each byte whose low seven bits are from lo up (bytes of an
  // address have no bit 7 of their own).
  const auto at_least = [](std::uint64_t y, unsigned lo) { return (y - lo * kOnes) & kHigh; };
  const std::uint64_t y = w | kHigh, lower = y | 0x20 * kOnes;
  const std::uint64_t alphanumeric = (at_least(lower, 'a') & ~at_least(lower, 'z' + 1)) |
                                     (at_least(y, '0') & ~at_least(y, '9' + 1));
  const std::uint64_t others = ~alphanumeric & kHigh;
  const std::size_t run = std::min<std::size_t>(others == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(others)) / 8, n);
  if (run == 0) return p[0] == '#' && BeginsReference(std::string_view(p, n));
  if (run == 8 || (run < n && p[run] == ';')) return BeginsReference(std::string_view(p, n));
  if (run < 2) return false;
  const unsigned pair = static_cast<unsigned>(p[0]) * 128 + static_cast<unsigned>(p[1]);
  const unsigned lengths = kLegacyLengths[pair] & ((2u << std::min(run, kLongestLegacyName)) - 1);
  // A text reads the older name whatever follows it.
  return lengths != 0 && LongestLegacyName(__builtin_bswap64(w), lengths) != 0;
}

// How many bytes after an "&" tell whether it begins a reference: a name's
// letters and its ";", or fewer. A run of letters longer than every name is
// none with a ";", and the older names are shorter still, so the bytes past
// these change nothing.
inline constexpr std::size_t kReferenceLookahead = 64;
static_assert(std::all_of(std::begin(tables::kReferenceNames), std::end(tables::kReferenceNames),
                          [](std::string_view name) { return name.size() < kReferenceLookahead; }));

// Appends `piece` of an address as a link's text, or as its href's value,
// through `append(std::string_view)`; `after` is what follows it in the
// address, as far as kReferenceLookahead bytes, none at its end. An address
// in pieces gives what it gives whole.
template <class Append>
void AppendLinkText(std::string_view piece, std::string_view after, bool in_attribute, Append&& append) {
  std::size_t from = 0;
  for (std::size_t at = piece.find('&'); at != std::string_view::npos; at = piece.find('&', at + 1)) {
    std::string_view next = piece.substr(at + 1, kReferenceLookahead);
    char joined[kReferenceLookahead];
    if (next.size() < kReferenceLookahead && !after.empty()) {
      const std::size_t more = std::min(after.size(), kReferenceLookahead - next.size());
      std::memcpy(joined, next.data(), next.size());
      std::memcpy(joined + next.size(), after.data(), more);
      next = std::string_view(joined, next.size() + more);
    }
    if (!BeginsReference(next, in_attribute)) continue;
    append(piece.substr(from, at - from));
    append(std::string_view("&amp;"));
    from = at + 1;
  }
  append(piece.substr(from));
}

// The same for a whole address.
template <class Append>
void AppendLinkText(std::string_view address, bool in_attribute, Append&& append) {
  AppendLinkText(address, std::string_view(), in_attribute, std::forward<Append>(append));
}

}  // namespace marbrook::scan
