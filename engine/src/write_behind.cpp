/*
 * Gathers bytes into chunks and has a second thread write each to the target while the next one
 * fills. The caller owns filling_; the thread owns writing_ while pending_ is true. A failed write
 * is rethrown by the next hand-over or by Finish, which must come last, since the destructor drops
 * what filling_ still holds.
 */
#include "write_behind.h"

#include <algorithm>
#include <system_error>

namespace marbrook {

WriteBehind::WriteBehind(ByteSink& target, std::size_t chunk)
    : target_(target), chunk_(chunk) {
  filling_.reserve(chunk_);
  writing_.reserve(chunk_);
  try {
    thread_ = std::thread([this] { Loop(); });
  } catch (const std::system_error&) {
    // Out of threads (a process limit): the page is the same without one.
  }
}

WriteBehind::~WriteBehind() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void WriteBehind::Write(const char* data, std::size_t size) {
  while (size > 0) {
    // With chunk_ 10 and 8 bytes held, 5 more go in as 2, a hand-over, then 3.
    const std::size_t n = std::min(size, chunk_ - filling_.size());
    filling_.insert(filling_.end(), data, data + n);
    data += n;
    size -= n;
    if (filling_.size() == chunk_) HandOver();
  }
}

void WriteBehind::Finish() {
  if (!filling_.empty()) HandOver();
  std::unique_lock lock(mutex_);
  WaitIdle(lock);
}

void WriteBehind::WaitIdle(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] { return !pending_; });
  if (error_) std::rethrow_exception(error_);
}

void WriteBehind::HandOver() {
  if (!thread_.joinable()) return WriteNow();
  {
    std::unique_lock lock(mutex_);
    WaitIdle(lock);
    // Only after WaitIdle is writing_ free to swap.
    filling_.swap(writing_);
    pending_ = true;
  }
  changed_.notify_all();
  filling_.clear();
}

void WriteBehind::WriteNow() {
  target_.Write(filling_.data(), filling_.size());
  filling_.clear();
}

void WriteBehind::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return pending_ || stop_; });
    // A pending chunk is still written when stop_ is set.
    if (!pending_) return;
    lock.unlock();
    std::exception_ptr error;
    try {
      target_.Write(writing_.data(), writing_.size());
    } catch (...) {
      // An exception that left the thread would end the program.
      error = std::current_exception();
    }
    lock.lock();
    error_ = error;
    pending_ = false;
    changed_.notify_all();
  }
}

}  // namespace marbrook
