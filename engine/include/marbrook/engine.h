#pragma once

// The conversion of one text file (Shift_JIS, code page 932, UTF-8, EUC-JP
// or ISO-2022-JP, decided file by file) into one HTML page in the same
// encoding, and the file-name operations that the program shares. This is
// all that the program around the engine uses.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace marbrook {

// The encodings a text is read in; its page is in the same one, unless a
// UTF-8 page is asked for. UTF-16, known by its byte-order mark, always
// gives a UTF-8 page.
enum class Encoding : std::uint8_t {
  kCp932,  // Shift_JIS as code page 932: what no other encoding takes
  kUtf8,
  kEucJp,
  kIso2022Jp,
  kUtf16Le,
  kUtf16Be,
};

// What a conversion tells besides its page.
struct Conversion {
  // How often a byte or more of the text did not decode and was written as
  // U+FFFD, as a browser shows it: only where the page is UTF-8 and the text
  // is not.
  std::uint64_t replaced = 0;
};

// The encoding that `label` names, in any case: "shift_jis" or "cp932",
// "utf-8", "euc-jp", "iso-2022-jp", "utf-16le", "utf-16be", "utf-16" (which
// a byte-order mark may turn big endian); none for any other.
std::optional<Encoding> EncodingForLabel(std::string_view label);
// Every label, ", " between them, in the order of the encodings: for a
// message that lists them.
std::string EncodingLabels();

// A failure of a file operation. what() is one line that names the file and
// gives the system's reason; callers show it as it is.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A page that ConvertFile refused before anything was read or written, for
// a reason of PageRefusal's (nobody asked first, or the files changed since
// they asked): a refusal rather than a failure.
class PageRefused : public FileError {
 public:
  using FileError::FileError;
};

// ConvertFile's name for the standard input as its input and for the
// standard output as its output: the empty name, which no file has.
inline constexpr char kStandardStream[] = "";

namespace platform {
class RunRecord;
}

// A run over many files, checked first and then converted, several at a
// time: the engine's calls given the run look at each folder once (the
// links on its way, how it compares names, the folder itself, held open for
// the run's pages) and at each name once for the checks of one file, which
// take what that look found; a conversion looks at its files again, and
// its page goes into the folder the run found. Meant for one command's
// files: a folder stays, for the run, the one first found under its name.
// Its calls may come from several threads at once.
class Run {
 public:
  Run();
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // What the platform keeps.
  platform::RunRecord* record() const { return record_.get(); }

  // How many bytes of their files the run's conversions have read so far,
  // for a progress line: it grows as a file is read, not only once it is
  // done. A conversion counts here as it reads.
  std::uint64_t BytesRead() const { return bytes_read_.load(std::memory_order_relaxed); }
  std::atomic<std::uint64_t>& bytes_read() { return bytes_read_; }

 private:
  std::unique_ptr<platform::RunRecord> record_;
  std::atomic<std::uint64_t> bytes_read_{0};
};

// Converts the file `input` into the HTML document `output`, with `title`
// (UTF-8; when empty, the output's file name without its folders,
// "memo.html") as the page title.
// The output appears only when complete: on failure an existing output keeps
// its content and nothing partial is left. The input is never written.
// Throws FileError, and nothing else, whose text names the file and the
// reason: also when memory runs out; PageRefused where PageRefusal would
// refuse the output. The encoding is decided from the file unless
// `encoding` names it (UTF-16's byte-order mark, where the file has one,
// still tells its byte order). The page is in the text's encoding, or with
// `utf8_page` in UTF-8, each character as the WHATWG Encoding Standard
// decodes it. Within `run`, the output goes into the folder that the run
// found.
// kStandardStream as `input` reads the standard input, from where it stands
// to its end, decided as a pipe is whatever it is; as `output`, writes the
// page onto the standard output as it is made, with an empty title unless
// one is given: a failure there leaves what was written, and a standard
// output that is the input's file is refused (PageRefused).
// An input read as a stream (the standard input, a pipe, a device) whose
// first kContentHead bytes are plainly no text is refused, NotText, unless
// `encoding` names how to read it.
Conversion ConvertFile(const std::string& output, const std::string& input, const std::string& title,
                       std::optional<Encoding> encoding = std::nullopt, bool utf8_page = false,
                       Run* run = nullptr);

// Makes SIGINT, SIGTERM and SIGHUP end the process as they would, with the
// status a shell shows for them (130, 143, 129), but only once no page that
// is being written has a name: a page that replaces an old one has a hidden
// name beside it for a moment, which then goes first. For a program that
// writes pages, called before it starts any thread: the signals are then
// blocked in every thread, and one thread of its own waits for them. Where
// that thread cannot be started, they end the process at once; a page's
// next conversion takes away what was left for it. Nothing on Windows, where
// a page's new file goes with its process.
void EndCleanlyOnSignals();

// Converts `text`, in memory, into its whole page, in memory, with `title`
// (UTF-8) as the page title. The encoding is decided from the text as for a
// file, unless `encoding` names it; a mark that begins the text (UTF-8's
// byte-order mark) is no text. Throws nothing but std::bad_alloc.
std::string ConvertText(std::string_view text, std::string_view title,
                        std::optional<Encoding> encoding = std::nullopt, bool utf8_page = false);

// Reads at most `size` bytes of a text from `offset` on into `buffer`;
// fewer only at the text's end.
using ReadText = std::function<std::size_t(std::uint64_t offset, char* buffer, std::size_t size)>;

// The encoding that ConvertFile and ConvertText read a text in, its bytes
// read through `read_at`: decided from the whole text, or `encoding` where
// given (UTF-16's byte order as its mark says). Only what the decision
// looks at is read: the text from its start up to its first byte above 0x7F
// (or an ESC that decides it), and 64 KiB from there.
Encoding DecideText(const ReadText& read_at, std::optional<Encoding> encoding = std::nullopt);

// What a page made as its text came tells at its end.
struct StreamedConversion {
  // The encoding the text was read in: decided, or the one forced (UTF-16's
  // byte order as its mark says).
  Encoding encoding = Encoding::kCp932;
  // As Conversion's.
  std::uint64_t replaced = 0;
};

// A page made as its text comes, in pieces of any size, its bytes handed to
// `sink` as they are made, in memory that grows only with the text's longest
// line: the page that ConvertFile writes of the same bytes read from the
// standard input, `marbrook -`. The encoding is decided as for a pipe, from
// what comes first (up to 1 MiB before its first ESC or byte above 0x7F),
// unless `encoding` names it; until then the text is held, and the page is
// begun once it is decided. The title is empty unless given.
//
//   PageStream stream([&](std::string_view bytes) { out.write(bytes); });
//   while (read(piece)) stream.Write(piece);
//   const StreamedConversion done = stream.Finish();
//
// Throws std::bad_alloc, and what `sink` throws; after a throw, the stream
// takes nothing more.
class PageStream {
 public:
  using Sink = std::function<void(std::string_view bytes)>;
  explicit PageStream(Sink sink, std::string title = {}, std::optional<Encoding> encoding = std::nullopt,
                      bool utf8_page = false);
  ~PageStream();
  PageStream(const PageStream&) = delete;
  PageStream& operator=(const PageStream&) = delete;

  // The next piece of the text.
  void Write(std::string_view piece);
  // The text's end: the rest of the page is handed to the sink.
  StreamedConversion Finish();
  // The encoding, once it is decided.
  std::optional<Encoding> encoding() const;

 private:
  class Text;
  std::unique_ptr<Text> text_;
};

// True when `name` can be opened for reading now and is not a directory.
// Never blocks, never throws, and leaves nothing open.
bool FileExists(const std::string& name);

// Whether a file can be opened for reading now, and if not, why.
enum class InputState {
  kReadable,
  kMissing,     // no file of that name is there
  kFolder,      // a folder is there, which is no file to convert
  kUnreadable,  // the file is there but may not be read: permissions,
                // another program holding it
};
// What the first bytes of a file show it to be where that is plainly not
// text: the decision would take it for Shift_JIS all the same, and its page
// would be its bytes.
struct Content {
  enum class Kind : std::uint8_t { kText, kNulBytes, kImage, kArchive, kExecutable };
  Kind kind = Kind::kText;
  // For an image, archive or executable, the format's own name: "PNG".
  std::string_view format;
};

// An input that turned out, as it was read, to be plainly no text
// (ContentOf): the standard input, a pipe or a device, which CheckInput
// leaves unread. A refusal, as a file's is before it is read: nothing was
// written. what() names the input as a message does ("標準入力" for the
// standard input); the refusal's words are the program's
// (common/refusal.h).
class NotText : public PageRefused {
 public:
  NotText(const std::string& input, Content content) : PageRefused(input), content_(content) {}
  const Content& content() const { return content_; }

 private:
  Content content_;
};

// How much of a file ContentOf looks at: as much as the decision does.
inline constexpr std::size_t kContentHead = 64 * 1024;

// What `head`, the first kContentHead bytes of a file (or all of a shorter
// one), shows: the signature of a common image, archive or executable
// format at its start; else NUL bytes, unless it begins with a UTF-16
// byte-order mark; else text, in whatever encoding.
Content ContentOf(std::string_view head);

// The state of `name`, and in `reason` the system's reason where it cannot
// be read and the system gave one. Where `content` is given and the file is
// readable, what its first kContentHead bytes show (ContentOf): those of a
// regular file only, a pipe or a device being left unread, as text. Leaves
// nothing open.
InputState CheckInput(const std::string& name, std::string& reason, Content* content = nullptr,
                      Run* run = nullptr);

// The page's name for the file `name`: its folders as they are, then the
// file's own name up to its last ".", then ".html"; a file name without "."
// but where it begins gets ".html" after it. "my.doc/memo.old.txt" gives
// "my.doc/memo.old.html", ".notes" gives ".notes.html".
std::string HtmlFileName(std::string_view name);

// Whether a file is at `name` that is none of this program's pages: its
// second line is not the comment that every page has on it, or it cannot
// be read to tell. False where no file is there (a directory counts as
// none). A page whose name the program made up replaces no such file, which
// the user wrote or another program did. Leaves nothing open.
bool IsOtherThanAPage(const std::string& name, Run* run = nullptr);

// `name` with its last component replaced by the stored name of the regular,
// not hidden file that it names; the directory part alone when there is none.
// A FIFO or a device keeps the name given, so that its page is named after it.
std::string LongFileName(const std::string& name, Run* run = nullptr);

// True when both names lead to one existing file, also through links.
bool SameFile(const std::string& a, const std::string& b, Run* run = nullptr);

// Which file a name leads to, links followed: equal for two names of one
// file (device and inode; volume and file index).
struct FileKey {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  friend bool operator==(const FileKey&, const FileKey&) = default;
  friend auto operator<=>(const FileKey&, const FileKey&) = default;
};

// False when `name` leads to no file.
bool IdentifyFile(const std::string& name, FileKey& key, Run* run = nullptr);

// The size of the file that `name` leads to, 0 where it leads to none.
std::uint64_t FileSize(const std::string& name, Run* run = nullptr);

// Why the page `name` may not be written, "" when it may; nothing is opened
// for writing. Refused: a page that is, or leads to, a device, a FIFO or a
// socket (on Windows anything but a file on a disk); and a symbolic link on
// the way that someone else may have put there to lead the page onto a file
// of the user's. On POSIX that is a link in a sticky folder that anyone may
// write to (as /tmp), unless it is the user's own or the folder owner's: the
// system's own rule (fs.protected_symlinks), kept whatever its setting; and,
// by its rule for files (fs.protected_regular), another user's file at the
// page's name in such a folder. On Windows it is a symbolic link or junction
// owned by neither the user nor the owner of its folder. Whether the page can then be written is
// ConvertFile's to tell.
std::string PageRefusal(const std::string& name, Run* run = nullptr);

// Orders two names of one folder as its file system tells them apart:
// negative, zero when they name one entry, positive. On Windows case is
// ignored as NTFS ignores it (ordinal, by the system's upper-case table);
// on POSIX the bytes are compared.
int CompareNames(std::string_view a, std::string_view b);

// What `name` leads to, links followed: no file, a regular file, a folder,
// a device (a character or block device on POSIX, whose folder is the
// system's, of devices, and no folder for a page; on Windows a name that
// IsDeviceName tells), or anything else (a FIFO, a socket).
enum class FileKind : std::uint8_t { kNone, kFile, kFolder, kDevice, kOther };
FileKind KindOf(const std::string& name, Run* run = nullptr);

// True when `name` names a device, not a file, which is refused as input and
// as page: on Windows a reserved name (CON, PRN, AUX, NUL, COM1 to COM9,
// LPT1 to LPT9, in any case, with any extension, with trailing blanks or
// dots) or a "\\.\" path. Never on POSIX.
bool IsDeviceName(const std::string& name);

}  // namespace marbrook
