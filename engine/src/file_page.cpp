// A file's page: the three ways a file is converted (a stream, a small file
// read whole, a large file in pieces), and where the page goes.
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "document.h"
#include "failure.h"
#include "marbrook/engine.h"
#include "pieces.h"
#include "platform.h"
#include "utf16.h"
#include "write_behind.h"

namespace marbrook {

namespace {

// A regular file read where it lies, from `offset` on: from past the mark
// of its encoding, and from the start again when its page is begun again.
class FileFrom : public ByteSource {
 public:
  FileFrom(platform::SourceFile& file, std::uint64_t offset) : file_(file), offset_(offset) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t n = file_.ReadAt(offset_, buffer, size);
    offset_ += n;
    return n;
  }

 private:
  platform::SourceFile& file_;
  std::uint64_t offset_;
};

ReadAt ReaderOf(platform::SourceFile& file) {
  return [&file](std::uint64_t offset, char* buffer, std::size_t size) { return file.ReadAt(offset, buffer, size); };
}
using marbrook::ReaderOf;

// A large file whose first MiB is ASCII is converted as CP932 while every
// byte read is looked at, so that a file which is all ASCII, and CP932 by
// the rule, is read once. At its first ESC or byte above 0x7F, and then at
// its first byte above 0x7F, the window there decides; where it gives
// another encoding the source ends there, and the page is to be begun
// again.
class WatchedSource : public ByteSource {
 public:
  explicit WatchedSource(platform::SourceFile& file) : file_(file), from_(file, 0) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    if (turned_out_) return 0;
    const std::size_t n = from_.Read(buffer, size);
    std::string_view read(buffer, n);
    if (!escape_seen_) {
      const std::size_t first = FirstEscapeOrHighByte(read);
      if (first == n) {  // and so no byte above 0x7F either
        offset_ += n;
        return n;
      }
      escape_seen_ = true;
      if (buffer[first] == kEscape) {
        turned_out_ = DecideAtEscape(ReaderOf(file_), offset_ + first);
        if (turned_out_) return 0;
        read.remove_prefix(first + 1);
      }
    }
    if (!settled_) {
      const std::size_t first = FirstHighByte(read);
      if (first < read.size()) {
        settled_ = true;
        const Encoding encoding = DecideAt(ReaderOf(file_), offset_ + (n - read.size()) + first);
        if (encoding != Encoding::kCp932) {
          turned_out_ = encoding;
          return 0;
        }
      }
    }
    offset_ += n;
    return n;
  }
  // The encoding the file turned out to be in, when not CP932.
  std::optional<Encoding> turned_out() const { return turned_out_; }

 private:
  platform::SourceFile& file_;
  FileFrom from_;
  std::uint64_t offset_ = 0;
  bool escape_seen_ = false;  // the first ESC or byte above 0x7F
  bool settled_ = false;       // the first byte above 0x7F
  std::optional<Encoding> turned_out_;
};

// Where the page goes: a file, put in place once complete, or the standard
// output (an empty name), which takes it as it is made.
class Page final : public ByteSink {
 public:
  Page(const std::string& output, const platform::FileId& input, platform::RunRecord* run) {
    if (output.empty()) {
      standard_.emplace(input);
    } else {
      file_.emplace(output, input, run);
    }
  }
  void Write(const char* data, std::size_t size) override {
    if (file_) {
      file_->Write(data, size);
    } else {
      standard_->Write(data, size);
    }
  }
  void Commit() {
    if (file_) file_->Commit();
  }

 private:
  std::optional<platform::PageFile> file_;
  std::optional<platform::StandardOutput> standard_;
};

// A source whose bytes, as they are read, count as the run's (Run::BytesRead).
class Counted final : public ByteSource {
 public:
  Counted(ByteSource& source, std::atomic<std::uint64_t>* count) : source_(source), count_(count) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t n = source_.Read(buffer, size);
    if (count_ != nullptr) count_->fetch_add(n, std::memory_order_relaxed);
    counted_ += n;
    return n;
  }
  // Where the page is begun again, the file is read anew.
  void TakeBack() {
    if (count_ != nullptr) count_->fetch_sub(counted_, std::memory_order_relaxed);
    counted_ = 0;
  }

 private:
  ByteSource& source_;
  std::atomic<std::uint64_t>* count_;
  std::uint64_t counted_ = 0;
};

// A file of kLargeFile bytes or more is converted in pieces; undecided
// after its first kLookFirst bytes, it is begun as CP932 and watched.
constexpr std::size_t kPiece = 512 * 1024;
constexpr std::uint64_t kLargeFile = 4 * kPiece;
constexpr std::uint64_t kLookFirst = 1 << 20;

// A page written behind where it takes more than a write or two (for less, a
// thread would cost more than it saves).
constexpr std::uint64_t kWrittenBehind = 256 * 1024;

// The conversion of one file: what it was asked for, the page's kind
// among it, chosen once, and the three ways a file is converted.
class FileConversion {
 public:
  FileConversion(platform::SourceFile& source, const std::string& output, std::string_view title,
                 std::optional<Encoding> forced, scan::Page kind, marbrook::Run* run)
      : source_(source),
        output_(output),
        title_(title),
        forced_(forced),
        kind_(kind),
        run_(run != nullptr ? run->record() : nullptr),
        read_(run != nullptr ? &run->bytes_read() : nullptr) {}

  std::uint64_t Run() {
    if (!source_.regular()) return Stream();
    if (source_.size() < kLargeFile) return SmallFile();
    if (forced_) forced_ = ByItsMark(ReaderOf(source_), *forced_);
    // What the standard output was given cannot be taken back to begin the
    // page again: the whole file decides first.
    if (output_.empty() && !forced_) forced_ = DecideEncoding(ReaderOf(source_)).value_or(Encoding::kCp932);
    if (!forced_) {
      if (const std::optional<Encoding> marked = DecideEncoding(ReaderOf(source_), 0); marked && Describe(*marked).utf16) {
        forced_ = marked;
      }
    }
    // UTF-16 is decoded as it is read, in one stream.
    if (forced_ && Describe(*forced_).utf16 != 0) return FileStream(*forced_);
    std::uint64_t replaced = 0;
    if (const std::optional<Encoding> again = LargeFile(forced_, replaced)) LargeFile(again, replaced);
    return replaced;
  }

 private:
  // An input that cannot be read twice (a pipe, a device): decided by what
  // is read ahead, then one stream, written behind.
  std::uint64_t Stream() {
    Page page(output_, source_.id(), run_);
    WriteBehind sink(page);
    OutputFile out(sink);
    Counted counted(source_, read_);
    DecidedSource decided(counted, forced_);
    // What no check could read before, refused as a file is.
    if (decided.content().kind != Content::Kind::kText) throw NotText(source_.name(), decided.content());
    const std::uint64_t replaced =
        ConvertDocumentFrom(decided, out, title_, decided.encoding(), kind_, InputFile::kDefaultBuffer);
    sink.Finish();
    page.Commit();
    return replaced;
  }

  // A regular file in `encoding` read as one stream from past its mark: one
  // that gave other than its size, and UTF-16, which is decoded as it is
  // read.
  std::uint64_t FileStream(Encoding encoding) {
    Page page(output_, source_.id(), run_);
    if (source_.size() >= kWrittenBehind) source_.WillReadInOrder();
    FileFrom from(source_, TextStart(ReaderOf(source_), encoding));
    Counted text(from, read_);
    std::uint64_t replaced;
    if (source_.size() < kWrittenBehind) {
      OutputFile out(page);
      replaced = ConvertDocumentFrom(text, out, title_, encoding, kind_, InputFile::kDefaultBuffer);
    } else {
      WriteBehind sink(page);
      OutputFile out(sink);
      replaced = ConvertDocumentFrom(text, out, title_, encoding, kind_, InputFile::kDefaultBuffer);
      sink.Finish();
    }
    page.Commit();
    return replaced;
  }

  // A regular file under kLargeFile: read whole in one read, decided and
  // converted where it lies in memory. One byte more than the file's size is
  // asked for: a file that gives other than its size (it grew, or it is one
  // of /proc's) is read again as one stream.
  std::uint64_t SmallFile() {
    const auto size = static_cast<std::size_t>(source_.size());
    static_assert(InputFile::kPadding > 0);
    std::unique_ptr<char[]> padded(new char[InputFile::kFrontPadding + size + InputFile::kPadding]);
    char* data = padded.get() + InputFile::kFrontPadding;
    if (source_.ReadOnceAt(0, data, size + 1) != size) {
      return FileStream(forced_ ? ByItsMark(ReaderOf(source_), *forced_)
                                : DecideEncoding(ReaderOf(source_)).value_or(Encoding::kCp932));
    }
    if (read_ != nullptr) read_->fetch_add(size, std::memory_order_relaxed);
    const ReadAt read_at = ReaderOf(std::string_view(data, size));
    const Encoding encoding =
        forced_ ? ByItsMark(read_at, *forced_) : DecideEncoding(read_at).value_or(Encoding::kCp932);
    const std::size_t start = TextStart(read_at, encoding);
    std::string_view text(data + start, size - start);
    std::uint64_t replaced = 0;
    if (const std::uint8_t utf16 = Describe(encoding).utf16) {
      const std::string decoded = Utf16ToUtf8(text, utf16 == kBigEndian, &replaced);
      padded.reset(new char[InputFile::kFrontPadding + decoded.size() + InputFile::kPadding]);
      data = padded.get() + InputFile::kFrontPadding;
      std::memcpy(data, decoded.data(), decoded.size());
      text = std::string_view(data, decoded.size());
    }
    std::memset(padded.get(), 0, InputFile::kFrontPadding);
    std::memset(data + text.size() + (text.data() - data), 0, InputFile::kPadding);
    InputFile in(InputFile::Padded{text.data(), text.size()});
    const PagePlan plan = PlanFor(encoding, kind_);
    Page page(output_, source_.id(), run_);
    if (text.size() < kWrittenBehind) {
      OutputFile out(page);
      replaced += ConvertDocument(out, in, title_, plan);
    } else {
      WriteBehind sink(page);
      OutputFile out(sink);
      replaced += ConvertDocument(out, in, title_, plan);
      sink.Finish();
    }
    page.Commit();
    return replaced;
  }

  // A large file, in pieces on several workers, each writing its own.
  // Undecided (`known` none), a file whose first MiB is ASCII is begun as
  // CP932 and watched: returns the encoding it turned out to be in, when its
  // page must be begun again (nothing of this one stays); none when the page
  // is done.
  std::optional<Encoding> LargeFile(std::optional<Encoding> known, std::uint64_t& replaced) {
    Page page(output_, source_.id(), run_);
    source_.WillReadInOrder();
    const std::optional<Encoding> decided = known ? known : DecideEncoding(ReaderOf(source_), kLookFirst);
    const Encoding encoding = decided.value_or(Encoding::kCp932);
    const PagePlan plan = PlanFor(encoding, kind_);
    FileFrom text(source_, TextStart(ReaderOf(source_), encoding));
    WatchedSource watched(source_);
    Counted counted(decided ? static_cast<ByteSource&>(text) : watched, read_);
    OutputFile out(page);
    WriteHtmlHeader(out, title_, plan.page);
    out.Flush();
    replaced = ConvertBodyInPieces(counted, page, kPiece, plan);
    if (watched.turned_out()) {
      counted.TakeBack();
      return watched.turned_out();
    }
    WriteHtmlFooter(out);
    out.Flush();
    page.Commit();
    return std::nullopt;
  }

  platform::SourceFile& source_;
  const std::string& output_;
  const std::string_view title_;
  std::optional<Encoding> forced_;
  const scan::Page kind_;
  platform::RunRecord* const run_;
  std::atomic<std::uint64_t>* const read_;  // the run's count of bytes read, where there is a run
};

std::uint64_t Convert(const std::string& output, const std::string& input, const std::string& title,
                      std::optional<Encoding> forced, scan::Page kind, Run* run) {
  // First: an input that cannot be opened leaves the output alone.
  platform::SourceFile source(input, run != nullptr ? run->record() : nullptr);
  // Without a title the page's own name, not its folders: a published page
  // must not tell the account name and the folder layout. The standard
  // output has none, and the title stays empty.
  const std::string_view page_title =
      title.empty() ? std::string_view(output).substr(platform::DirectoryPartLength(output)) : title;
  return FileConversion(source, output, page_title, forced, kind, run).Run();
}

}  // namespace

Conversion ConvertFile(const std::string& output, const std::string& input, const std::string& title,
                       std::optional<Encoding> encoding, bool utf8_page, Run* run) {
  // Whatever else goes wrong is told as the page's failure; by then the page
  // file has removed what it wrote.
  try {
    const scan::Page kind = utf8_page ? scan::Page::kUtf8 : scan::Page::kOwn;
    return {Convert(output, input, title, encoding, kind, run)};
  } catch (const FileError&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw Failure(kCannotWriteOutput, output, platform::OutOfMemory());
  } catch (const std::exception& e) {
    throw Failure(kCannotWriteOutput, output, e.what());
  }
}

}  // namespace marbrook
