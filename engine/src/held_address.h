#pragma once

// An address that goes on past what one read gave, gathered to be written
// twice, as a link's href and as its text: in memory up to kInMemory bytes,
// which no real address reaches, and past that in a temporary file of the
// system's (platform::SpillFile), so that memory stays flat however long one
// address runs.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace marbrook {

namespace platform {
class SpillFile;
}

class HeldAddress {
 public:
  static constexpr std::size_t kInMemory = 1 << 20;

  HeldAddress();
  ~HeldAddress();
  HeldAddress(const HeldAddress&) = delete;
  HeldAddress& operator=(const HeldAddress&) = delete;

  void Clear();
  // Throws FileError where the temporary file fails.
  void Append(std::string_view bytes);

  // Calls take(piece, after) for the address in order, in pieces of at most
  // kInMemory bytes, `after` being the `look` bytes that follow a piece (or
  // fewer, at the address's end). Throws FileError.
  template <class Take>
  void ForEach(std::size_t look, Take&& take) {
    std::string next;
    if (spill_) next.resize(static_cast<std::size_t>(std::min<std::uint64_t>(look, spilled_)));
    if (!next.empty()) ReadSpilled(0, next.data(), next.size());
    take(std::string_view(memory_), std::string_view(next));
    if (!spill_) return;
    std::string piece(kInMemory + look, '\0');
    for (std::uint64_t at = 0; at < spilled_;) {
      const std::size_t n = ReadSpilled(at, piece.data(), piece.size());
      const std::size_t whole = static_cast<std::size_t>(std::min<std::uint64_t>(kInMemory, spilled_ - at));
      take(std::string_view(piece.data(), whole), std::string_view(piece.data() + whole, n - whole));
      at += whole;
    }
  }

 private:
  std::size_t ReadSpilled(std::uint64_t offset, char* buffer, std::size_t size);

  std::string memory_;  // the first kInMemory bytes
  std::unique_ptr<platform::SpillFile> spill_;  // the rest
  std::uint64_t spilled_ = 0;
};

}  // namespace marbrook
