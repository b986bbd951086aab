#pragma once

// A set of bytes known at compile time, which a vector tests its bytes
// against (AnyOf in avx2/vector.h and portable/vector.h).

#include <array>
#include <cstddef>
#include <cstdint>

namespace marbrook::scan {

struct ByteSet {
  std::uint64_t words[4] = {};

  template <class Predicate>
  static constexpr ByteSet Of(Predicate in) {
    ByteSet s;
    for (unsigned b = 0; b < 256; ++b) {
      if (in(b)) s.words[b / 64] |= std::uint64_t{1} << (b % 64);
    }
    return s;
  }
  constexpr bool Has(unsigned b) const { return (words[b / 64] >> (b % 64) & 1) != 0; }
  constexpr std::size_t Count() const {
    std::size_t n = 0;
    for (unsigned b = 0; b < 256; ++b) n += Has(b) ? 1u : 0u;
    return n;
  }
  template <std::size_t N>
  constexpr std::array<std::uint8_t, N> Members() const {
    std::array<std::uint8_t, N> m{};
    std::size_t n = 0;
    for (unsigned b = 0; b < 256; ++b) {
      if (Has(b)) m[n++] = static_cast<std::uint8_t>(b);
    }
    return m;
  }
};

// A set that one shuffle of 16 entries tells, by the byte's low nibble:
// ASCII only, no two members with the same low nibble. The entry of a
// nibble that no member has is 0x80, which no ASCII byte equals.
constexpr bool OneByNibble(const ByteSet& s) {
  unsigned nibbles = 0;
  for (unsigned b = 0; b < 256; ++b) {
    if (!s.Has(b)) continue;
    if (b >= 0x80 || (nibbles >> (b & 15) & 1) != 0) return false;
    nibbles |= 1u << (b & 15);
  }
  return true;
}
constexpr std::array<std::uint8_t, 16> NibbleTable(const ByteSet& s) {
  std::array<std::uint8_t, 16> t{};
  for (auto& e : t) e = 0x80;
  for (unsigned b = 0; b < 0x80; ++b) {
    if (s.Has(b)) t[b & 15] = static_cast<std::uint8_t>(b);
  }
  return t;
}

}  // namespace marbrook::scan
