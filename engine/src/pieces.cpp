#include "pieces.h"

#include <algorithm>
#include <exception>
#include <string>
#include <thread>

#include "marbrook/document.h"

namespace marbrook {
namespace {

class StringRefSink : public ByteSink {
 public:
  explicit StringRefSink(std::string& text) : text_(text) {}
  void Write(const char* data, std::size_t size) override { text_.append(data, size); }

 private:
  std::string& text_;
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

void ConvertText(const std::string& text, std::string& converted) {
  converted.clear();
  MemorySource source(text);
  StringRefSink sink(converted);
  InputFile in(source);
  OutputFile out(sink);
  ConvertBody(out, in);
  out.Flush();
}

enum class Cut { kNone, kPiece, kLongLine };

class PieceReader {
 public:
  PieceReader(ByteSource& source, std::size_t piece) : source_(source), piece_(piece) {}

  // Fills `text` with the next piece: what was left over from the last one,
  // more bytes, cut just after the last line end whose LF (if any) is known.
  Cut Next(std::string& text) {
    text.swap(carry_);
    carry_.clear();
    while (text.size() < piece_ && !eof_) {
      const std::size_t had = text.size();
      text.resize(std::max(piece_, had + 1));
      const std::size_t got = source_.Read(text.data() + had, text.size() - had);
      text.resize(had + got);
      eof_ = got == 0;
    }
    if (text.empty()) return Cut::kNone;
    if (eof_) return Cut::kPiece;
    const std::size_t cr = text.size() < 2 ? std::string::npos : text.rfind('\r', text.size() - 2);
    if (cr == std::string::npos) return Cut::kLongLine;
    const std::size_t cut = cr + 1 + (text[cr + 1] == '\n' ? 1 : 0);
    carry_.assign(text, cut);
    text.resize(cut);
    return Cut::kPiece;
  }

 private:
  ByteSource& source_;
  const std::size_t piece_;
  std::string carry_;
  bool eof_ = false;
};

void ConvertStream(std::string_view read, ByteSource& rest, ByteSink& sink) {
  PrefixedSource source(read, rest);
  InputFile in(source);
  OutputFile out(sink);
  ConvertBody(out, in);
  out.Flush();
}

}  // namespace

void ConvertBodyInPieces(ByteSource& source, ByteSink& sink, std::size_t piece) {
  PieceReader reader(source, std::max<std::size_t>(piece, 2));
  std::string first, second, first_out, second_out;
  for (;;) {
    const Cut a = reader.Next(first);
    if (a == Cut::kNone) return;
    if (a == Cut::kLongLine) return ConvertStream(first, source, sink);
    const Cut b = reader.Next(second);

    std::exception_ptr error;
    std::thread helper([&] {
      try {
        ConvertText(first, first_out);
      } catch (...) {
        error = std::current_exception();
      }
    });
    if (b == Cut::kPiece) {
      try {
        ConvertText(second, second_out);
      } catch (...) {
        helper.join();
        throw;
      }
    }
    helper.join();
    if (error) std::rethrow_exception(error);

    sink.Write(first_out.data(), first_out.size());
    if (b == Cut::kNone) return;
    if (b == Cut::kLongLine) return ConvertStream(second, source, sink);
    sink.Write(second_out.data(), second_out.size());
  }
}

}  // namespace marbrook
