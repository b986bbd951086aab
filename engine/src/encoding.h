#pragma once

// An encoding as one notion: everything in which the encodings differ, in
// one description each (the table is in encoding.cpp), and the decision of
// which one a file is read in, from its head, before its page is begun.
// The decision: a file that begins with an encoding's mark is in it;
// otherwise, where its first byte that is ESC or above 0x7F is an ESC, the
// window of kDecisionWindow bytes from there (fewer where it ends sooner) is
// offered to each encoding of seven bits; then the window from its first
// byte above 0x7F to each encoding that recognises one, in the table's
// order, and then to each that recognises one with a few bytes damaged; a
// file that none takes, or with no byte above 0x7F, is in the fallback,
// CP932.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "buffers.h"
#include "marbrook/engine.h"
#include "scan/scan.h"

namespace marbrook {

struct EncodingDescription {
  Encoding encoding;
  std::string_view name;  // for messages and tests
  // The names a user gives it (--encoding), in lower case, matched in any
  // case; its first is the one the usage lists first.
  std::string_view labels[4];
  // Recognition. A file that begins with `mark` (none when empty) is in
  // this encoding, and the mark is no text. `recognises` tells whether the
  // window at the first byte above 0x7F reads as this encoding; null for
  // the fallback, which takes what no other does.
  std::string_view mark;
  bool (*recognises)(std::string_view window);
  // Whether the window, which no encoding recognises, reads as this
  // encoding with a few bytes damaged; null for most.
  bool (*recognises_damaged)(std::string_view window);
  // For an encoding of seven bits, whose text leaves ASCII by an escape
  // sequence: whether the window at the first byte that is ESC or above
  // 0x7F, an ESC, reads as this encoding. Null for the others.
  bool (*recognises_at_escape)(std::string_view window);
  // The bytes that end a line (a CR followed by LF ends one line): a large
  // file's pieces are cut just after one.
  std::string_view line_ends;
  // For an encoding with a state that goes on from line to line: writes to
  // `to` (room for 8) the bytes that put a reader at a line's start into
  // the state at the end of `text`, which follows one in that state, and
  // returns their number; null for the others. A piece cut from a large
  // file begins with them.
  std::size_t (*restate)(std::string_view text, char* to);
  // Written before the page's first line, such as a byte-order mark.
  std::string_view prologue;
  // Declared on the head line (none when empty), for an encoding that
  // browsers do not guess.
  std::string_view charset;
  // The page title, given in UTF-8, written in this encoding.
  std::string (*title)(std::string_view utf8);
  // The scan's reader of its text.
  scan::Text reader;
  // Whether its page is UTF-8 whatever is asked, and, for UTF-16, the byte
  // order of its code units (0 none, else kLittleEndian or kBigEndian): such
  // text is decoded into UTF-8 as it is read, and converted as UTF-8 is.
  bool page_in_utf8;
  std::uint8_t utf16;
};
inline constexpr std::uint8_t kLittleEndian = 1, kBigEndian = 2;

const EncodingDescription& Describe(Encoding encoding);
// Every encoding, in the order of the decision.
std::span<const EncodingDescription> Encodings();

inline constexpr std::size_t kDecisionWindow = 64 * 1024;
// How far an input that cannot be read twice is looked at for its first
// byte above 0x7F; CP932 when none came by then.
inline constexpr std::size_t kStreamLookahead = 1 << 20;

// The offset of the first byte above 0x7F in `bytes`, or its size.
std::size_t FirstHighByte(std::string_view bytes);
// The offset of the first byte that is ESC or above 0x7F, or its size.
std::size_t FirstEscapeOrHighByte(std::string_view bytes);

inline constexpr char kEscape = '\x1B';

// Reads at most `size` bytes of the input from `offset` on into `buffer`;
// fewer only at the input's end.
using ReadAt = std::function<std::size_t(std::uint64_t offset, char* buffer, std::size_t size)>;

// The text in memory, read so.
ReadAt ReaderOf(std::string_view text);

// The decision over an input read through `read_at`, looking for its first
// byte above 0x7F in its first `search` bytes (all of them by default);
// none when no such byte came by then, which for the whole input means
// CP932.
std::optional<Encoding> DecideEncoding(const ReadAt& read_at, std::uint64_t search = UINT64_MAX);

// The decision when the input's first byte above 0x7F is at `first`.
Encoding DecideAt(const ReadAt& read_at, std::uint64_t first);
// The encoding of seven bits that the window at the ESC at `first`, the
// input's first byte that is ESC or above 0x7F, reads as; none when it
// reads as none, and the decision goes on at the first byte above 0x7F.
std::optional<Encoding> DecideAtEscape(const ReadAt& read_at, std::uint64_t first);

// A forced UTF-16 as the input's byte-order mark says, which wins over the
// name given (a "utf-16" of big-endian text); any other encoding as given.
Encoding ByItsMark(const ReadAt& read_at, Encoding forced);

// Where the text of an input in `encoding` begins: past its mark.
std::size_t TextStart(const ReadAt& read_at, Encoding encoding);

// An input that cannot be read twice, read ahead (kept in memory) until its
// encoding is decided, unless `forced` names it, then given from its start,
// without the mark. Undecided, it also reads ahead its first kContentHead
// bytes, to tell what they show (ContentOf).
class DecidedSource : public ByteSource {
 public:
  explicit DecidedSource(ByteSource& source, std::optional<Encoding> forced = std::nullopt);
  Encoding encoding() const { return encoding_; }
  // What the first kContentHead bytes show; text where the encoding was
  // forced.
  const Content& content() const { return content_; }
  std::size_t Read(char* buffer, std::size_t size) override;

 private:
  ByteSource& source_;
  std::unique_ptr<char[]> ahead_;  // what was read to decide
  std::size_t ahead_size_ = 0, ahead_capacity_ = 0;
  std::size_t given_ = 0;
  bool ended_ = false;
  Encoding encoding_;
  Content content_;
};

}  // namespace marbrook
