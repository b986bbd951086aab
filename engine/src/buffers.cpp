/*
 * Moves bytes between a source or sink and the buffers that the conversion works in. Input slides
 * its unread rest to the front before it refills; output holds back its last bytes at each drain
 * so that they can still be taken back. Flush must come last, or that tail never reaches the sink.
 */
#include "buffers.h"

#include <algorithm>
#include <cstring>

namespace marbrook {

InputFile::InputFile(ByteSource& source, std::size_t buffer_size)
    : source_(source),
      buffer_(kFrontPadding + std::max(buffer_size, kMinBuffer) + kPadding),
      capacity_(std::max(buffer_size, kMinBuffer)) {
  cur_ = end_ = buffer_.data() + kFrontPadding;
}

namespace {
class NoSource : public ByteSource {
 public:
  std::size_t Read(char*, std::size_t) override { return 0; }
};
NoSource g_no_source;
}  // namespace

// With eof_ set from the start, Ensure returns before it moves bytes or writes padding, so it
// leaves the caller's text unchanged.
InputFile::InputFile(Padded text)
    : source_(g_no_source), capacity_(0), cur_(text.data), end_(text.data + text.size), eof_(true) {}

bool InputFile::Ensure(std::size_t n) {
  if (static_cast<std::size_t>(end_ - cur_) >= n) return true;
  if (eof_) return false;
  const std::size_t left = static_cast<std::size_t>(end_ - cur_);
  char* const data = buffer_.data() + kFrontPadding;
  std::memmove(data, cur_, left);
  cur_ = data;
  end_ = cur_ + left;
  while (static_cast<std::size_t>(end_ - cur_) < n) {
    const std::size_t room = capacity_ - static_cast<std::size_t>(end_ - data);
    if (room == 0) break;  // full, which is not the input's end
    const std::size_t got = source_.Read(data + (end_ - data), room);
    if (got == 0) {
      eof_ = true;
      break;
    }
    end_ += got;
  }
  // Older data may lie past the new end, so the padding is zeroed again after each refill.
  std::memset(const_cast<char*>(end_), 0, kPadding);
  return static_cast<std::size_t>(end_ - cur_) >= n;
}

OutputFile::OutputFile(ByteSink& sink, std::size_t buffer_size)
    : sink_(sink),
      storage_(new char[kFront + std::max(buffer_size, kMinBuffer) + kSlack]),
      buffer_(storage_.get() + kFront),
      capacity_(std::max(buffer_size, kMinBuffer)) {
  std::memset(storage_.get(), 0, kFront);
}

void OutputFile::AppendSlow(const char* data, std::size_t size) {
  while (size > 0) {
    if (used_ == capacity_) Drain();
    const std::size_t n = std::min(size, capacity_ - used_);
    std::memcpy(buffer_ + used_, data, n);
    used_ += n;
    data += n;
    size -= n;
  }
}

void OutputFile::WriteLine(std::string_view text) {
  Append(text);
  Append("\r\n", 2);
}

void OutputFile::Drain() {
  // With 100 bytes used, 84 go out and 16 move to the front; a capacity of at least 32 then leaves
  // room.
  const std::size_t keep = std::min(used_, kKeptTail);
  sink_.Write(buffer_, used_ - keep);
  drained_ += used_ - keep;
  std::memmove(buffer_, buffer_ + used_ - keep, keep);
  used_ = keep;
}

void OutputFile::Flush() {
  // Keeps no tail, so TakeBack needs new bytes appended first.
  if (used_ > 0) sink_.Write(buffer_, used_);
  drained_ += used_;
  used_ = 0;
}

}  // namespace marbrook
