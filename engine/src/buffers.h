#pragma once

// The engine's buffered input and output: the protocol between the scan and
// the bytes it reads and writes, with the padding that lets it move short
// runs in fixed-size copies.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "held_address.h"

namespace marbrook {

// Where the input's bytes come from: a file, memory, or a pipe.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads at most `size` bytes into `buffer`; returns 0 only at the end.
  // Throws FileError when the read fails.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

// Where the output's bytes go. Throws FileError when the write fails.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(const char* data, std::size_t size) = 0;
};

// The open input text file: buffered, read from the start to the end.
class InputFile {
 public:
  static constexpr std::size_t kDefaultBuffer = 64 * 1024;
  static constexpr std::size_t kMinBuffer = 16;
  // Bytes past the end of the data that may be read, all zeros, so that the
  // scan reads a block of 64 and what follows it, and copies short runs in
  // moves of a fixed size, wherever the data ends.
  static constexpr std::size_t kPadding = 96;
  // Bytes before the data that may be read too, so that the few before a
  // byte can be loaded as one word.
  static constexpr std::size_t kFrontPadding = 8;

  explicit InputFile(ByteSource& source, std::size_t buffer_size = kDefaultBuffer);
  // Text already in memory, read where it is: kFrontPadding bytes before
  // `data` must be readable, and kPadding after its end must be zeros.
  struct Padded {
    const char* data;
    std::size_t size;
  };
  explicit InputFile(Padded text);
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // True when no byte of the input remains unread; may read to find out.
  bool AtEnd() { return !Ensure(1); }
  // True when the input has no more than what was read.
  bool ended() const { return eof_; }

  // Makes at least `n` unread bytes available (n <= kMinBuffer), reading as
  // needed.
  // Returns false when the input ends first; whatever remains is available.
  // Moves the unread bytes, so pointers into the buffer are then stale.
  bool Ensure(std::size_t n);

  const char* cur() const { return cur_; }
  const char* end() const { return end_; }
  void Advance(const char* to) { cur_ = to; }

 private:
  ByteSource& source_;
  std::vector<char> buffer_;  // the front padding, capacity_ bytes of data, then the padding
  std::size_t capacity_;
  const char* cur_;
  const char* end_;
  bool eof_ = false;
};

// The open output text file: buffered, written from the start to the end.
class OutputFile {
 public:
  static constexpr std::size_t kDefaultBuffer = 64 * 1024;
  // Bytes kept back at each flush, so that the converter can take back
  // the letters of a scheme it has just copied, and what came just before
  // them.
  static constexpr std::size_t kKeptTail = 16;
  static constexpr std::size_t kMinBuffer = 2 * kKeptTail;
  // Room past the buffer's capacity, into which a converter's inner loop
  // writes a block's output before it looks at the room again.
  static constexpr std::size_t kSlack = 4096;

  explicit OutputFile(ByteSink& sink, std::size_t buffer_size = kDefaultBuffer);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Append(const char* data, std::size_t size) {
    if (size <= capacity_ - used_) {
      std::memcpy(buffer_ + used_, data, size);
      used_ += size;
    } else {
      AppendSlow(data, size);
    }
  }
  void Append(std::string_view text) { Append(text.data(), text.size()); }
  void Append(char c) {
    if (used_ == capacity_) Drain();
    buffer_[used_++] = c;
  }
  // One line of text followed by CR LF.
  void WriteLine(std::string_view text);

  // Every byte appended so far, less those taken back.
  std::uint64_t Total() const { return drained_ + used_; }

  // For a converter's inner loop, which writes through a pointer and may
  // store past what it keeps: the position where the output goes on, with
  // kSlack bytes of room past limit() (n <= kSlack). Commit then takes the
  // end of what was kept, which may lie past limit(); the inner loop looks
  // at limit() again before it writes more than kSlack.
  char* Reserve(std::size_t n) {
    (void)n;
    if (used_ > capacity_) Drain();
    return buffer_ + used_;
  }
  const char* limit() const { return buffer_ + capacity_; }
  void Commit(const char* end) {
    used_ = static_cast<std::size_t>(end - buffer_);
    if (used_ > capacity_) Drain();
  }

  // Takes back the last `n` bytes appended, n <= kKeptTail.
  void TakeBack(std::size_t n) { used_ -= n; }

  // Hands every buffered byte to the sink.
  void Flush();

  // Reused by the converter for the address of a hyperlink that a read cuts.
  HeldAddress& held_address() { return held_address_; }

 private:
  void AppendSlow(const char* data, std::size_t size);
  void Drain();

  ByteSink& sink_;
  // kFront zeros, which a converter may read before what it wrote, then
  // capacity_ bytes and kSlack; left uninitialised, so that a large buffer
  // costs memory only as far as it is used.
  static constexpr std::size_t kFront = 16;
  std::unique_ptr<char[]> storage_;
  char* buffer_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  std::uint64_t drained_ = 0;
  HeldAddress held_address_;
};

}  // namespace marbrook
