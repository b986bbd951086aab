#pragma once

// What generic/body_scan.h asks of the traits of an encoding without a
// state, which every byte means the same wherever it stands (CP932, UTF-8,
// EUC-JP): nothing of it is written but the text itself.

#include <cstddef>
#include <cstdint>

#include "scan/generic/actions.h"
#include "scan/scan.h"

namespace marbrook::scan {
namespace {

struct StatelessText {
  using State = Nothing;
  static constexpr bool kStateful = false;
  static std::size_t PairParity(const State&) { return 0; }
  static char* EnterRun(State&, char* to) { return to; }
  static char* Enter(State&, std::uint8_t, char* to) { return to; }
  static char* Unpaired(State&, Byte, char* to) { return to; }
  static char* TakeBack(State&, char* to, std::size_t letters) { return to - letters; }
  static bool MayBeginScheme(const State&) { return true; }
  struct Taken {
    std::size_t bytes;
    char* to;
  };
  static Taken Rule(State&, const Byte*, char* to) { return {1, to}; }
};

}  // namespace
}  // namespace marbrook::scan
