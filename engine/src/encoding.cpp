#include "encoding.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace marbrook {

#if MARBROOK_HAVE_AVX2
namespace scan {
std::size_t AsciiPrefixAvx2(const unsigned char* p, std::size_t n);
}
#endif

std::size_t FirstHighByte(std::string_view bytes) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  const char* const data = bytes.data();
#if MARBROOK_HAVE_AVX2
  if (__builtin_cpu_supports("avx2")) {
    return scan::AsciiPrefixAvx2(reinterpret_cast<const unsigned char*>(data), bytes.size());
  }
#endif
  std::size_t i = 0;
  // 256 bytes at a time, their words or-ed together, which compilers turn
  // into vector code: a large file that is all ASCII is looked at for well
  // under an instruction a byte.
  for (; i + 256 <= bytes.size(); i += 256) {
    std::uint64_t words[32];
    std::memcpy(words, data + i, 256);
    std::uint64_t any = 0;
    for (std::uint64_t w : words) any |= w;
    if ((any & kHigh) != 0) break;
  }
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + i, 8);
    if ((word & kHigh) != 0) break;
  }
  while (i < bytes.size() && static_cast<unsigned char>(data[i]) <= 0x7F) ++i;
  return i;
}

bool IsUtf8Window(std::string_view window) {
  const auto* p = reinterpret_cast<const unsigned char*>(window.data());
  const auto* const end = p + window.size();
  while (p < end) {
    const unsigned lead = *p;
    if (lead <= 0x7F) {
      ++p;
      continue;
    }
    // The well-formed sequences by their lead byte: how long they are, and
    // the range of their second byte that rules out overlong forms,
    // surrogates and code points above U+10FFFF.
    std::size_t length;
    unsigned low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      low = lead == 0xE0 ? 0xA0 : 0x80;
      high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      low = lead == 0xF0 ? 0x90 : 0x80;
      high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
      return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
      if (p + k == end) return true;  // cut short by the window's end
      const unsigned b = p[k];
      if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return false;
    }
    p += length;
  }
  return true;
}

Encoding DecideAt(const ReadAt& read_at, std::uint64_t first) {
  // Not cleared: only what was read is looked at.
  const std::unique_ptr<char[]> window(new char[kUtf8Window]);
  const std::size_t n = read_at(first, window.get(), kUtf8Window);
  return IsUtf8Window(std::string_view(window.get(), n)) ? Encoding::kUtf8 : Encoding::kCp932;
}

std::size_t TextStart(const ReadAt& read_at, Encoding encoding) {
  if (encoding != Encoding::kUtf8) return 0;
  char head[kUtf8Bom.size()];
  const std::size_t n = read_at(0, head, sizeof head);
  return std::string_view(head, n) == kUtf8Bom ? kUtf8Bom.size() : 0;
}

std::optional<Encoding> DecideEncoding(const ReadAt& read_at, std::uint64_t search) {
  constexpr std::size_t kChunk = 64 * 1024;
  const std::unique_ptr<char[]> buffer(new char[kChunk]);
  std::size_t got = read_at(0, buffer.get(), kChunk);
  if (std::string_view(buffer.get(), got).starts_with(kUtf8Bom)) return Encoding::kUtf8;
  for (std::uint64_t offset = 0;;) {
    const std::size_t first = FirstHighByte(std::string_view(buffer.get(), got));
    if (offset + first >= search) return std::nullopt;
    if (first < got) return DecideAt(read_at, offset + first);
    if (got < kChunk) return Encoding::kCp932;  // the input's end
    offset += got;
    got = read_at(offset, buffer.get(), kChunk);
  }
}

DecidedSource::DecidedSource(ByteSource& source) : source_(source) {
  const auto read_at = [this](std::uint64_t offset, char* buffer, std::size_t size) {
    // Reads on until the bytes asked for are held, or the input ends.
    while (!ended_ && ahead_size_ < offset + size) {
      if (ahead_size_ == ahead_capacity_) {
        const std::size_t capacity = std::max<std::size_t>(2 * ahead_capacity_, 4096);
        std::unique_ptr<char[]> grown(new char[capacity]);
        if (ahead_size_ > 0) std::memcpy(grown.get(), ahead_.get(), ahead_size_);
        ahead_ = std::move(grown);
        ahead_capacity_ = capacity;
      }
      const std::size_t n = source_.Read(ahead_.get() + ahead_size_, ahead_capacity_ - ahead_size_);
      ahead_size_ += n;
      ended_ = n == 0;
    }
    if (offset >= ahead_size_) return std::size_t{0};
    const std::size_t n = std::min<std::size_t>(size, ahead_size_ - offset);
    std::memcpy(buffer, ahead_.get() + offset, n);
    return n;
  };
  encoding_ = DecideEncoding(read_at, kStreamLookahead).value_or(Encoding::kCp932);
  given_ = TextStart(read_at, encoding_);
}

std::size_t DecidedSource::Read(char* buffer, std::size_t size) {
  if (given_ < ahead_size_) {
    const std::size_t n = std::min(size, ahead_size_ - given_);
    std::memcpy(buffer, ahead_.get() + given_, n);
    given_ += n;
    if (given_ == ahead_size_) {
      ahead_.reset();
      ahead_size_ = ahead_capacity_ = given_ = 0;
    }
    return n;
  }
  return ended_ ? 0 : source_.Read(buffer, size);
}

}  // namespace marbrook
