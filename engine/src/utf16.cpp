/*
 * Turns UTF-16 bytes into UTF-8 as they are asked for, one raw chunk at a time. A read hands out
 * what is left of the last decoded chunk and, once that is used up, fetches and decodes the next.
 * The decoder keeps half a unit or an unpaired high surrogate between chunks, so it must be told
 * of the text's end to report what still waits. The conversion of a whole string takes the same
 * path over a source in memory.
 */
#include "utf16.h"

#include <algorithm>
#include <cstring>

namespace marbrook {
namespace {

constexpr std::size_t kRaw = 32 * 1024;

class MemoryText : public ByteSource {
 public:
  explicit MemoryText(std::string_view text) : text_(text) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min(size, text_.size());
    std::memcpy(buffer, text_.data(), n);
    text_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view text_;
};

}  // namespace

Utf16AsUtf8::Utf16AsUtf8(ByteSource& source, bool big_endian)
    : source_(source), decoder_(big_endian), raw_(new char[kRaw]) {}

std::size_t Utf16AsUtf8::Read(char* buffer, std::size_t size) {
  // A chunk can decode to nothing, such as a single byte or a lone high surrogate; the loop then
  // goes on, since returning 0 would look like the end.
  while (given_ == decoded_.size() && !ended_) {
    decoded_.clear();
    given_ = 0;
    const std::size_t n = source_.Read(raw_.get(), kRaw);
    if (n == 0) {
      // Keeps later calls from reading the source again; End may still add a U+FFFD, which is
      // handed out below.
      ended_ = true;
      decoder_.End(decoded_);
    } else {
      decoder_.Decode(std::string_view(raw_.get(), n), decoded_);
    }
  }
  const std::size_t n = std::min(size, decoded_.size() - given_);
  std::memcpy(buffer, decoded_.data() + given_, n);
  given_ += n;
  return n;
}

namespace {

void Put(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

void Utf16Decoder::Decode(std::string_view bytes, std::string& out) {
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (lead_byte_ < 0) {
      lead_byte_ = b;
      continue;
    }
    const char32_t unit = big_endian_ ? static_cast<char32_t>(lead_byte_) << 8 | b
                                      : static_cast<char32_t>(b) << 8 | static_cast<char32_t>(lead_byte_);
    lead_byte_ = -1;
    if (lead_surrogate_ != 0) {
      const char32_t lead = lead_surrogate_;
      lead_surrogate_ = 0;
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        Put(0x10000 + ((lead - 0xD800) << 10) + (unit - 0xDC00), out);
        continue;
      }
      // The unit is read again, after the error.
      Replace(out);
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      lead_surrogate_ = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      Replace(out);
    } else {
      Put(unit, out);
    }
  }
}

void Utf16Decoder::End(std::string& out) {
  // A waiting surrogate and a waiting byte together make one error.
  if (lead_byte_ >= 0 || lead_surrogate_ != 0) Replace(out);
  lead_byte_ = -1;
  lead_surrogate_ = 0;
}

void Utf16Decoder::Replace(std::string& out) {
  ++replaced_;
  Put(0xFFFD, out);
}

std::string Utf16ToUtf8(std::string_view text, bool big_endian, std::uint64_t* replaced) {
  MemoryText source(text);
  Utf16AsUtf8 decoded(source, big_endian);
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = decoded.Read(buffer, sizeof buffer)) != 0;) out.append(buffer, n);
  // Taken after the loop, as the text's end can still add an error.
  if (replaced != nullptr) *replaced = decoded.replaced();
  return out;
}

}  // namespace marbrook
