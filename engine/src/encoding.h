#pragma once

// Which of the two encodings a text file is read in. A file is UTF-8 when it
// begins with the byte-order mark, or when the 64 KiB from its first byte
// above 0x7F on (fewer where it ends sooner) are strict UTF-8, a sequence cut
// by their end excepted; every other file is CP932. Shift_JIS text fails at
// once: its kana and the lead bytes of its double-byte characters cannot
// begin a UTF-8 sequence where they stand.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "io.h"

namespace marbrook {

enum class Encoding : std::uint8_t { kCp932, kUtf8 };

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
inline constexpr std::size_t kUtf8Window = 64 * 1024;
// How far an input that cannot be read twice is looked at for its first
// byte above 0x7F; CP932 when none came by then.
inline constexpr std::size_t kStreamLookahead = 1 << 20;

// The offset of the first byte above 0x7F in `bytes`, or its size.
std::size_t FirstHighByte(std::string_view bytes);

// Whether `window` is strict UTF-8: no overlong form, no surrogate, nothing
// above U+10FFFF; a sequence that its end cuts short counts when what it
// holds can begin a well-formed one.
bool IsUtf8Window(std::string_view window);

// Reads at most `size` bytes of the input from `offset` on into `buffer`;
// fewer only at the input's end.
using ReadAt = std::function<std::size_t(std::uint64_t offset, char* buffer, std::size_t size)>;

// The decision over an input read through `read_at`, looking for its first
// byte above 0x7F in its first `search` bytes (all of them by default);
// none when no such byte came by then, which for the whole input means
// CP932.
std::optional<Encoding> DecideEncoding(const ReadAt& read_at, std::uint64_t search = UINT64_MAX);

// The decision when the input's first byte above 0x7F is at `first`.
Encoding DecideAt(const ReadAt& read_at, std::uint64_t first);

// Where the text of an input in `encoding` begins: past the byte-order mark
// of a UTF-8 input, which is no text.
std::size_t TextStart(const ReadAt& read_at, Encoding encoding);

// An input that cannot be read twice, read ahead (kept in memory) until its
// encoding is decided, then given from its start, without the byte-order
// mark of a UTF-8 input.
class DecidedSource : public ByteSource {
 public:
  explicit DecidedSource(ByteSource& source);
  Encoding encoding() const { return encoding_; }
  std::size_t Read(char* buffer, std::size_t size) override;

 private:
  ByteSource& source_;
  std::unique_ptr<char[]> ahead_;  // what was read to decide
  std::size_t ahead_size_ = 0, ahead_capacity_ = 0;
  std::size_t given_ = 0;
  bool ended_ = false;
  Encoding encoding_;
};

}  // namespace marbrook
