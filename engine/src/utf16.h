#pragma once

// UTF-16 text (Notepad's "Unicode" and "Unicode big endian"), read as UTF-8:
// decoded as the WHATWG Encoding Standard's UTF-16LE and UTF-16BE decoders
// decode it, as browsers do, a lone surrogate or an odd byte at the end as
// U+FFFD, and converted from there as UTF-8 text is.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "buffers.h"

namespace marbrook {

class Utf16AsUtf8 : public ByteSource {
 public:
  // `source` gives the text past its byte-order mark.
  Utf16AsUtf8(ByteSource& source, bool big_endian);
  std::size_t Read(char* buffer, std::size_t size) override;
  // How often a unit or a byte did not decode and became U+FFFD.
  std::uint64_t replaced() const { return replaced_; }

 private:
  void Decode(std::string_view bytes);
  void Put(char32_t code);
  void Replace();

  ByteSource& source_;
  const bool big_endian_;
  std::unique_ptr<char[]> raw_;
  std::string decoded_;  // decoded, from given_ on not yet read
  std::size_t given_ = 0;
  int lead_byte_ = -1;         // the first byte of a unit, where it waits for the second
  char32_t lead_surrogate_ = 0;  // a high surrogate that waits for its low one
  bool ended_ = false;
  std::uint64_t replaced_ = 0;
};

// The whole of `text` so.
std::string Utf16ToUtf8(std::string_view text, bool big_endian, std::uint64_t* replaced = nullptr);

}  // namespace marbrook
