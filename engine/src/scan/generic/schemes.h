#pragma once

// Scheme matching by 8-byte words: a scheme is found at its ":" by the word
// of the 8 bytes before it, and then by what must follow the ":".

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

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

}  // namespace
}  // namespace marbrook::scan
