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

// The decoder, given the text in pieces of any size: a unit or a surrogate
// pair that a piece's end cuts waits for the next piece.
class Utf16Decoder {
 public:
  explicit Utf16Decoder(bool big_endian) : big_endian_(big_endian) {}
  // Appends the UTF-8 of `bytes` to `out`.
  void Decode(std::string_view bytes, std::string& out);
  // The text's end: a byte without its pair, or a high surrogate without its
  // low one, is one error.
  void End(std::string& out);
  // How often a unit or a byte did not decode and became U+FFFD.
  std::uint64_t replaced() const { return replaced_; }

 private:
  void Replace(std::string& out);

  const bool big_endian_;
  int lead_byte_ = -1;           // the first byte of a unit, where it waits for the second
  char32_t lead_surrogate_ = 0;  // a high surrogate that waits for its low one
  std::uint64_t replaced_ = 0;
};

class Utf16AsUtf8 : public ByteSource {
 public:
  // `source` gives the text past its byte-order mark.
  Utf16AsUtf8(ByteSource& source, bool big_endian);
  std::size_t Read(char* buffer, std::size_t size) override;
  std::uint64_t replaced() const { return decoder_.replaced(); }

 private:
  ByteSource& source_;
  Utf16Decoder decoder_;
  std::unique_ptr<char[]> raw_;
  std::string decoded_;  // decoded, from given_ on not yet read
  std::size_t given_ = 0;
  bool ended_ = false;
};

// The whole of `text` so.
std::string Utf16ToUtf8(std::string_view text, bool big_endian, std::uint64_t* replaced = nullptr);

}  // namespace marbrook
