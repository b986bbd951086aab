#include "pieces.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "encoding.h"
#include "platform.h"
#include "write_behind.h"

namespace marbrook {
namespace {

// Where a worker's converted piece goes: held while the worker waits for its
// turn, then let through to the page. The output's buffer holds a piece's
// largest page, so that the page is written from there, copied no more; a
// piece would only come here to be held if that room ran out.
class HeldSink : public ByteSink {
 public:
  void Write(const char* data, std::size_t size) override {
    if (page_ != nullptr) return page_->Write(data, size);
    held_.append(data, size);
  }
  // Writes what was held, and from then on lets everything through.
  void Open(ByteSink& page) {
    if (!held_.empty()) page.Write(held_.data(), held_.size());
    held_.clear();
    page_ = &page;
  }
  void Close() { page_ = nullptr; }

 private:
  ByteSink* page_ = nullptr;
  std::string held_;
};

// The bytes already read, then the rest of the source.
class PrefixedSource : public ByteSource {
 public:
  PrefixedSource(std::string_view prefix, ByteSource& rest) : prefix_(prefix), rest_(rest) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    if (prefix_.empty()) return rest_.Read(buffer, size);
    const std::size_t n = std::min(size, prefix_.size());
    prefix_.copy(buffer, n);
    prefix_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view prefix_;
  ByteSource& rest_;
};

// One piece of the input, with the padding that InputFile's reader needs
// around it, so that it is converted where it was read. It is read up to its
// capacity; what is carried into it may go kStateRoom further.
class Piece {
 public:
  static constexpr std::size_t kStateRoom = 8;
  // Left uninitialised but the front padding, which is read and never
  // written: the rest is written before it is read, the padding after a
  // piece's bytes included (ConvertPiece).
  explicit Piece(std::size_t capacity)
      : capacity_(capacity), bytes_(new char[InputFile::kFrontPadding + capacity + kStateRoom + InputFile::kPadding]) {
    std::memset(bytes_.get(), 0, InputFile::kFrontPadding);
  }

  char* data() { return bytes_.get() + InputFile::kFrontPadding; }
  std::string_view text() const { return {bytes_.get() + InputFile::kFrontPadding, size_}; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  void Resize(std::size_t size) { size_ = size; }

 private:
  std::size_t capacity_;
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
};

enum class Cut { kNone, kPiece, kLongLine };

class PieceReader {
 public:
  PieceReader(ByteSource& source, std::size_t piece, const EncodingDescription& text)
      : source_(source), carry_(piece), line_ends_(text.line_ends), restate_(text.restate) {}

  // Fills `piece` with what was left over from the last one and more bytes,
  // cut just after the last line end whose LF (if any) is known. In an
  // encoding with a state, what is left over begins with the bytes that
  // bring the state at the cut back.
  Cut Next(Piece& piece) {
    std::memcpy(piece.data(), carry_.data(), carry_.size());
    std::size_t size = carry_.size();
    const std::size_t carried_state = carried_state_;
    carry_.Resize(0);
    carried_state_ = 0;
    while (size < piece.capacity() && !eof_) {
      const std::size_t got = source_.Read(piece.data() + size, piece.capacity() - size);
      size += got;
      eof_ = got == 0;
    }
    // The state carried over a cut alone, at the input's end, is no line.
    if (eof_ && size == carried_state) size = 0;
    piece.Resize(size);
    if (size == 0) return Cut::kNone;
    if (eof_) return Cut::kPiece;
    const std::string_view text = piece.text();
    const std::size_t end = size < 2 ? std::string_view::npos : text.find_last_of(line_ends_, size - 2);
    if (end == std::string_view::npos) return Cut::kLongLine;
    const std::size_t cut = end + 1 + (text[end] == '\r' && text[end + 1] == '\n' ? 1 : 0);
    static_assert(Piece::kStateRoom >= 8, "room for what restate() writes");
    const std::size_t state = restate_ == nullptr ? 0 : restate_(text.substr(0, cut), carry_.data());
    std::memcpy(carry_.data() + state, text.data() + cut, size - cut);
    carry_.Resize(state + size - cut);
    carried_state_ = state;
    piece.Resize(cut);
    return Cut::kPiece;
  }

 private:
  ByteSource& source_;
  Piece carry_;
  std::string_view line_ends_;  // the bytes that end a line
  std::size_t (*restate_)(std::string_view, char*);
  std::size_t carried_state_ = 0;  // the bytes of carry_ that restate() wrote
  bool eof_ = false;
};

std::uint64_t ConvertPiece(Piece& piece, OutputFile& out, scan::ConvertFn body) {
  // A piece's bytes past its cut are the next one's, or an earlier piece's.
  std::memset(piece.data() + piece.size(), 0, InputFile::kPadding);
  InputFile in(InputFile::Padded{piece.data(), piece.size()});
  return body(out, in);
}

// The rest of the input, from a line longer than a piece on, as one stream
// written behind: the other workers have nothing left to do.
std::uint64_t ConvertStream(std::string_view read, ByteSource& rest, ByteSink& sink, scan::ConvertFn body) {
  PrefixedSource source(read, rest);
  InputFile in(source);
  WriteBehind behind(sink);
  OutputFile out(behind);
  const std::uint64_t replaced = body(out, in);
  out.Flush();
  behind.Finish();
  return replaced;
}

// Workers, each reading a piece, converting it and writing it: reads and
// writes take turns in the input's order, and the others' conversions go
// on while one reads or writes. One a processor: two at least, so that the
// reads and writes go on beside a conversion, and four at most, since more
// gain little where reads and writes take turns, and each holds a piece
// and its page. More workers than processors only wait for one another.
std::size_t Workers() { return std::clamp<std::size_t>(platform::Processors(), 2, 4); }

class Pipeline {
 public:
  Pipeline(ByteSource& source, ByteSink& sink, std::size_t piece, const PagePlan& plan, std::size_t workers)
      : workers_(workers), reader_(source, piece, plan.text), source_(source), sink_(sink), piece_(piece), body_(plan.body) {}

  std::uint64_t Run() {
    std::vector<std::thread> helpers;
    try {
      helpers.reserve(workers_ - 1);
      for (std::size_t k = 1; k < workers_; ++k) helpers.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      // Out of threads (a process limit): the workers there are take every
      // turn, this one alone at the least, and the page is the same.
    } catch (...) {
      // Out of memory for one: the conversion fails with that reason, once
      // the workers already started have stopped, which they do at once.
      Fail(std::current_exception());
    }
    Work();
    for (std::thread& helper : helpers) helper.join();
    if (error_) std::rethrow_exception(error_);
    return replaced_;
  }

 private:
  // Everything a worker meets, memory running out among it, ends the
  // conversion with its reason (Fail): nothing may leave a thread.
  void Work() {
    try {
      Piece piece(piece_);
      // Room for a piece's largest page (a line end becomes six bytes), and
      // for the scan's moves past it: pages untouched cost no memory.
      HeldSink held;
      OutputFile out(held, 6 * piece_ + 4096);
      for (;;) {
        std::uint64_t turn;
        Cut cut;
        {
          const std::lock_guard lock(read_mutex_);
          if (read_done_) return;
          cut = reader_.Next(piece);
          turn = next_read_++;
          read_done_ = cut != Cut::kPiece;
        }
        if (cut == Cut::kPiece) replaced_ += ConvertPiece(piece, out, body_);
        std::unique_lock lock(write_mutex_);
        written_.wait(lock, [&] { return next_write_ == turn || failed_; });
        if (failed_) return;
        lock.unlock();
        // Only this worker writes now, and for a long line reads too: the
        // others find the reading done.
        if (cut == Cut::kPiece) {
          held.Open(sink_);
          out.Flush();
          held.Close();
        }
        if (cut == Cut::kLongLine) replaced_ += ConvertStream(piece.text(), source_, sink_, body_);
        lock.lock();
        ++next_write_;
        written_.notify_all();
      }
    } catch (...) {
      Fail(std::current_exception());
    }
  }

  void Fail(std::exception_ptr error) {
    {
      const std::lock_guard lock(read_mutex_);
      read_done_ = true;
    }
    const std::lock_guard lock(write_mutex_);
    if (!failed_) error_ = error;
    failed_ = true;
    written_.notify_all();
  }

  const std::size_t workers_;
  PieceReader reader_;
  ByteSource& source_;
  ByteSink& sink_;
  const std::size_t piece_;
  const scan::ConvertFn body_;
  // Summed by every worker.
  std::atomic<std::uint64_t> replaced_{0};

  std::mutex read_mutex_;  // guards reader_ and the two below
  bool read_done_ = false;
  std::uint64_t next_read_ = 0;

  std::mutex write_mutex_;  // guards the three below
  std::condition_variable written_;
  std::uint64_t next_write_ = 0;
  bool failed_ = false;
  std::exception_ptr error_;
};

}  // namespace

std::uint64_t ConvertBodyInPieces(ByteSource& source, ByteSink& sink, std::size_t piece, const PagePlan& plan,
                                  std::size_t workers) {
  return Pipeline(source, sink, std::max<std::size_t>(piece, 2), plan, workers != 0 ? workers : Workers()).Run();
}

}  // namespace marbrook
