#pragma once

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "buffers.h"

namespace marbrook {

// Hands the output to a thread of its own in large chunks, so that the
// conversion goes on while the file system takes the last chunk. Writing to
// a file costs about as much as converting it. Where no thread can be
// started, each chunk is written at once on the caller's thread.
class WriteBehind : public ByteSink {
 public:
  explicit WriteBehind(ByteSink& target, std::size_t chunk = 1 << 20);
  ~WriteBehind() override;
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Throws the error of an earlier chunk's write, if there was one.
  void Write(const char* data, std::size_t size) override;
  // Returns when everything is written; throws the write's error.
  void Finish();

 private:
  void HandOver();
  void WaitIdle(std::unique_lock<std::mutex>& lock);
  void Loop();
  void WriteNow();

  ByteSink& target_;
  const std::size_t chunk_;
  std::vector<char> filling_;
  std::vector<char> writing_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool pending_ = false;  // writing_ waits for, or is in, the thread's write
  bool stop_ = false;
  std::exception_ptr error_;
  std::thread thread_;  // not joinable when it could not be started
};

}  // namespace marbrook
