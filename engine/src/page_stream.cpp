// A page made as its text comes, in pieces of any size (PageStream in
// engine.h).
//
// The text is decided as DecidedSource decides a pipe, then held until a
// piece of kPiece bytes or more ends at a line end. Lines convert
// independently of one another, as a large file's pieces do (pieces.cpp):
// everything up to the last line end is converted and its page handed on,
// and the rest waits for the next bytes, with the bytes that restate an
// encoding's state at the cut (ISO-2022-JP's set) before it. The page is the
// one stream's, byte for byte.

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "buffers.h"
#include "document.h"
#include "encoding.h"
#include "marbrook/engine.h"
#include "utf16.h"

namespace marbrook {
namespace {

// The text held before a piece is converted: large enough that a piece's
// conversion costs little beside its bytes, small enough to stay in a
// processor's cache.
constexpr std::size_t kPiece = 256 * 1024;

class CallbackSink final : public ByteSink {
 public:
  explicit CallbackSink(PageStream::Sink sink) : sink_(std::move(sink)) {}
  void Write(const char* data, std::size_t size) override { sink_(std::string_view(data, size)); }

 private:
  PageStream::Sink sink_;
};

// Bytes of text with the room the scan reads around them: kFrontPadding
// bytes before, kPadding after, zeroed by Pad() before a conversion.
class HeldText {
 public:
  char* data() { return storage_.get() + InputFile::kFrontPadding; }
  std::size_t size() const { return size_; }
  std::string_view text() const { return {storage_.get() + InputFile::kFrontPadding, size_}; }

  void Append(std::string_view bytes) {
    if (size_ + bytes.size() + InputFile::kPadding > capacity_) Grow(size_ + bytes.size());
    std::memcpy(data() + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  void Clear() { size_ = 0; }
  // The n bytes from the start as a text the scan reads where it lies: what
  // lies past them is overwritten.
  InputFile::Padded Pad(std::size_t n) {
    std::memset(data() + n, 0, InputFile::kPadding);
    return {data(), n};
  }

 private:
  void Grow(std::size_t size) {
    const std::size_t capacity = std::max(size + InputFile::kPadding, 2 * capacity_);
    std::unique_ptr<char[]> grown(new char[InputFile::kFrontPadding + capacity]);
    std::memset(grown.get(), 0, InputFile::kFrontPadding);
    if (size_ > 0) std::memcpy(grown.get() + InputFile::kFrontPadding, data(), size_);
    storage_ = std::move(grown);
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> storage_{new char[InputFile::kFrontPadding + InputFile::kPadding]()};
  std::size_t capacity_ = InputFile::kPadding;
  std::size_t size_ = 0;
};

}  // namespace

class PageStream::Text {
 public:
  Text(Sink sink, std::string title, std::optional<Encoding> forced, bool utf8_page)
      : page_(std::move(sink)), title_(std::move(title)), forced_(forced), utf8_page_(utf8_page) {}

  void Write(std::string_view piece) {
    if (failed_ || ended_) return;
    Guarded([&] {
      if (encoding_) return Take(piece);
      ahead_.append(piece);
      if (ahead_.size() >= needed_) Decide(false);
    });
  }

  StreamedConversion Finish() {
    if (!failed_ && !ended_) {
      Guarded([&] {
        if (!encoding_) Decide(true);
        if (utf16_) {
          decoded_.clear();
          utf16_->End(decoded_);
          Hold(decoded_);
        }
        // What restates the state at the last cut alone is no line.
        if (held_.size() > carried_state_) Convert(held_.size());
        WriteHtmlFooter(out_);
        out_.Flush();
        ended_ = true;
      });
    }
    return {encoding_.value_or(Encoding::kCp932), replaced_ + (utf16_ ? utf16_->replaced() : 0)};
  }

  std::optional<Encoding> encoding() const { return encoding_; }

 private:
  template <class Step>
  void Guarded(Step step) {
    try {
      step();
    } catch (...) {
      failed_ = true;
      throw;
    }
  }

  // Decides from the text held ahead, as a pipe's is decided, once the
  // decision has read nothing past it; `ended` where nothing follows.
  void Decide(bool ended) {
    bool short_of_text = false;
    const ReadAt read_at = [&](std::uint64_t offset, char* buffer, std::size_t size) {
      if (!ended && ahead_.size() < offset + size && !short_of_text) {
        short_of_text = true;
        needed_ = static_cast<std::size_t>(offset + size);
      }
      if (offset >= ahead_.size()) return std::size_t{0};
      const std::size_t n = std::min(size, static_cast<std::size_t>(ahead_.size() - offset));
      std::memcpy(buffer, ahead_.data() + offset, n);
      return n;
    };
    const Encoding encoding = forced_ ? ByItsMark(read_at, *forced_)
                                      : DecideEncoding(read_at, kStreamLookahead).value_or(Encoding::kCp932);
    const std::size_t start = TextStart(read_at, encoding);
    if (short_of_text) return;
    encoding_ = encoding;
    if (const std::uint8_t utf16 = Describe(encoding).utf16) utf16_.emplace(utf16 == kBigEndian);
    plan_.emplace(PlanFor(encoding, utf8_page_ ? scan::Page::kUtf8 : scan::Page::kOwn));
    line_ends_ = plan_->text.line_ends;
    restate_ = plan_->text.restate;
    WriteHtmlHeader(out_, title_, plan_->page);
    out_.Flush();
    const std::string ahead = std::exchange(ahead_, std::string());
    Take(std::string_view(ahead).substr(start));
  }

  // Text past the mark, decoded first where it is UTF-16.
  void Take(std::string_view text) {
    if (!utf16_) return Hold(text);
    decoded_.clear();
    utf16_->Decode(text, decoded_);
    Hold(decoded_);
  }

  // Holds the bytes, and converts what is held up to its last line end once
  // it is a piece. A line end is known once the byte after it is, which
  // tells whether a CR's LF follows.
  void Hold(std::string_view bytes) {
    held_.Append(bytes);
    const std::size_t size = held_.size();
    if (size >= 2 && searched_ < size - 1) {
      const std::string_view text = held_.text();
      const std::size_t end = text.substr(searched_, size - 1 - searched_).find_last_of(line_ends_);
      if (end != std::string_view::npos) {
        const std::size_t at = searched_ + end;
        cut_ = at + 1 + (text[at] == '\r' && text[at + 1] == '\n' ? 1 : 0);
      }
      searched_ = size - 1;
    }
    if (size >= kPiece && cut_ != 0) Convert(cut_);
  }

  // Converts the first n bytes held; the rest is held for the next piece,
  // after what restates the state at the cut.
  void Convert(std::size_t n) {
    const std::string_view text = held_.text();
    next_.Clear();
    char state[8];
    const std::size_t restated = restate_ == nullptr || n == text.size() ? 0 : restate_(text.substr(0, n), state);
    next_.Append(std::string_view(state, restated));
    next_.Append(text.substr(n));
    InputFile in(held_.Pad(n));
    replaced_ += plan_->body(out_, in);
    out_.Flush();
    std::swap(held_, next_);
    carried_state_ = restated;
    searched_ = restated;
    cut_ = 0;
  }

  CallbackSink page_;
  OutputFile out_{page_};
  const std::string title_;
  const std::optional<Encoding> forced_;
  const bool utf8_page_;

  // Until the encoding is decided: the text so far, and how much of it the
  // decision asked for last.
  std::string ahead_;
  std::size_t needed_ = 0;

  std::optional<Encoding> encoding_;
  // Once decided: the text the scan reads (UTF-16 decoded into UTF-8), its
  // page and the kernel between them.
  std::optional<PagePlan> plan_;
  std::string_view line_ends_;
  std::size_t (*restate_)(std::string_view, char*) = nullptr;
  std::optional<Utf16Decoder> utf16_;
  std::string decoded_;

  HeldText held_, next_;
  std::size_t searched_ = 0;       // held bytes looked at for a line end
  std::size_t cut_ = 0;            // just past the last line end found, 0 for none
  std::size_t carried_state_ = 0;  // held bytes that restate the state at the last cut
  std::uint64_t replaced_ = 0;
  bool failed_ = false;
  bool ended_ = false;
};

PageStream::PageStream(Sink sink, std::string title, std::optional<Encoding> encoding, bool utf8_page)
    : text_(std::make_unique<Text>(std::move(sink), std::move(title), encoding, utf8_page)) {}

PageStream::~PageStream() = default;

void PageStream::Write(std::string_view piece) { text_->Write(piece); }

StreamedConversion PageStream::Finish() { return text_->Finish(); }

std::optional<Encoding> PageStream::encoding() const { return text_->encoding(); }

}  // namespace marbrook
