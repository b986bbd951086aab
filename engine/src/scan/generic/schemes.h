#pragma once

// Scheme matching by 8-byte words: a scheme is found at its ":" by the word
// of the 8 bytes before it, and then by what must follow the ":".

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "scan/generic/rules.h"
#include "scan/scan.h"

namespace marbrook::scan {
namespace {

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

// A scheme as the scan matches it at its ":": the word its letters make as
// they end the 8 bytes before the ":" (`ending`, in the bytes of `mask`),
// and what must follow the ":".
struct alignas(64) Scheme {
  std::uint64_t mask = 0, ending = 1;  // matches no word where there is none
  std::uint64_t slash_word = 0, slash_mask = 0;
  std::uint8_t letters = 0, slashes = 0;  // their lengths

  // Whether the bytes from p on begin with what follows the ":".
  bool SlashesAt(const Byte* p) const { return (LoadWord(p) & slash_mask) == slash_word; }
};

constexpr Scheme MakeScheme(std::string_view scheme) {
  const std::string_view letters = SchemeLetters(scheme), slashes = SchemeAfterColon(scheme);
  Scheme s;
  s.mask = ~std::uint64_t{0} << (64 - 8 * letters.size());
  s.ending = Word(letters) << (64 - 8 * letters.size());
  s.slash_word = Word(slashes);
  s.slash_mask = (std::uint64_t{1} << (8 * slashes.size())) - 1;
  s.letters = static_cast<std::uint8_t>(letters.size());
  s.slashes = static_cast<std::uint8_t>(slashes.size());
  return s;
}

// The scheme whose letters end `before`, the 8 bytes just before a ":", is
// told by the last three of them: a multiplication takes those to a slot
// that at most one scheme has, and one compare of the word tells whether
// its letters are there.
constexpr std::size_t ShortestSchemeLetters() {
  std::size_t n = 8;
  for (std::string_view s : kSchemes) n = SchemeLetters(s).size() < n ? SchemeLetters(s).size() : n;
  return n;
}
static_assert(ShortestSchemeLetters() >= 3, "a scheme is told by its last three letters");
constexpr std::uint64_t SchemeKey(std::uint64_t before) { return before >> 40; }
constexpr unsigned kSchemeSlotBits = 3;
constexpr unsigned SchemeSlot(std::uint64_t key, std::uint64_t multiplier) {
  return static_cast<unsigned>((key * multiplier) >> (64 - kSchemeSlotBits));
}

constexpr std::uint64_t FindSchemeMultiplier() {
  for (std::uint64_t m = 0x9E3779B97F4A7C15u;; m += 2) {
    unsigned taken = 0;
    bool apart = true;
    for (std::string_view s : kSchemes) {
      const unsigned bit = 1u << SchemeSlot(SchemeKey(MakeScheme(s).ending), m);
      apart = apart && (taken & bit) == 0;
      taken |= bit;
    }
    if (apart) return m;
  }
}
constexpr std::uint64_t kSchemeMultiplier = FindSchemeMultiplier();

constexpr std::array<Scheme, 1u << kSchemeSlotBits> MakeSchemeSlots() {
  std::array<Scheme, 1u << kSchemeSlotBits> t{};
  for (std::string_view s : kSchemes) {
    const Scheme scheme = MakeScheme(s);
    t[SchemeSlot(SchemeKey(scheme.ending), kSchemeMultiplier)] = scheme;
  }
  return t;
}
constexpr auto kSchemeSlots = MakeSchemeSlots();

inline const Scheme* SchemeEndingWord(std::uint64_t before) {
  const Scheme& s = kSchemeSlots[SchemeSlot(SchemeKey(before), kSchemeMultiplier)];
  return (before & s.mask) == s.ending ? &s : nullptr;
}

}  // namespace
}  // namespace marbrook::scan
