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
  static constexpr bool kTranscodes = false;
  // Whether every stop takes its own byte alone (and a CR its LF).
  static constexpr bool kOneByteStops = false;
  // Each takes the state as a template, so that traits with a state of
  // their own (a transcoding page's count) may use them.
  template <class S>
  static std::uint64_t Replaced(const S&) {
    return 0;
  }
  template <class S>
  static std::size_t PairParity(const S&) {
    return 0;
  }
  template <class S>
  static char* EnterRun(S&, char* to) {
    return to;
  }
  template <class S>
  static char* Enter(S&, std::uint8_t, char* to) {
    return to;
  }
  struct Taken {
    std::size_t bytes;
    char* to;
  };
  template <class S>
  static Taken Unpaired(S&, const Byte*, char* to, bool) {
    return {1, to};
  }
  template <class S>
  static char* TakeBack(S&, char* to, std::size_t letters) {
    return to - letters;
  }
  template <class S>
  static bool MayBeginScheme(const S&) {
    return true;
  }
  template <class S>
  static Taken Rule(S&, const Byte*, char* to) {
    return {1, to};
  }
  static unsigned ShortDesignationAt(const Byte*) { return kNoDesignation; }
  template <class S>
  static void Designate(S&, unsigned) {}
};

}  // namespace
}  // namespace marbrook::scan
