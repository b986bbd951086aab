#pragma once

// The wasm_simd128 family's vector: 16 bytes in one WebAssembly v128, with
// the operations of avx2/vector.h, so that the scan's generic code serves it
// too. Built with -msimd128, in each kernel's unit; a WebAssembly engine
// without SIMD refuses the whole module, so the family is chosen when the
// module is built, not when it runs.

#include <wasm_simd128.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "scan/generic/byte_set.h"
#include "scan/scan.h"

namespace marbrook::scan {
namespace {

template <std::size_t... I>
inline v128_t Table(const std::array<std::uint8_t, 16>& t, std::index_sequence<I...>) {
  return wasm_u8x16_make(t[I]...);
}

struct Vector {
  static constexpr unsigned kBytes = 16;
  v128_t v;

  static Vector Load(const Byte* p) { return {wasm_v128_load(p)}; }
  static Vector Splat(unsigned b) { return {wasm_u8x16_splat(static_cast<std::uint8_t>(b))}; }

  // The tests below give a byte of all ones where they hold, zero where not.
  Vector operator==(unsigned b) const { return {wasm_i8x16_eq(v, Splat(b).v)}; }
  // lo <= byte <= hi, unsigned.
  Vector InRange(unsigned lo, unsigned hi) const {
    const v128_t d = wasm_i8x16_sub(v, Splat(lo).v);
    return {wasm_i8x16_eq(wasm_u8x16_min(d, Splat(hi - lo).v), d)};
  }
  // The byte is below lo (lo <= 0x80), or 0x80 and above.
  Vector BelowOrHigh(unsigned lo) const { return {wasm_i8x16_gt(Splat(lo).v, v)}; }
  // The byte is one of the set's, by one swizzle of a table indexed by its
  // low nibble. A byte above 0x7F keeps its top bit in the index, which
  // swizzles to 0, which it is not.
  template <ByteSet kSet>
  Vector AnyOf() const {
    static_assert(OneByNibble(kSet), "a set that a swizzle tells");
    static constexpr std::array<std::uint8_t, 16> kTable = NibbleTable(kSet);
    const v128_t index = wasm_v128_and(v, Splat(0x8F).v);
    return {wasm_i8x16_eq(wasm_i8x16_swizzle(Table(kTable, std::make_index_sequence<16>()), index), v)};
  }
  // The byte is 0x80 or above: only its top bit is set, which Bits() reads.
  Vector High() const { return *this; }

  Vector operator|(Vector o) const { return {wasm_v128_or(v, o.v)}; }
  Vector operator&(Vector o) const { return {wasm_v128_and(v, o.v)}; }
  // This, but not `o`.
  Vector Except(Vector o) const { return {wasm_v128_andnot(v, o.v)}; }
  // Each byte or-ed with b, not a test.
  Vector With(unsigned b) const { return {wasm_v128_or(v, Splat(b).v)}; }

  // One bit a byte, from the top bit of each.
  std::uint32_t Bits() const { return static_cast<std::uint32_t>(wasm_i8x16_bitmask(v)); }
};

}  // namespace
}  // namespace marbrook::scan
