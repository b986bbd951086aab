#pragma once

// The engine's calls to the operating system, behind one small interface
// with one implementation a platform (posix/, and beside it each other).
// No other engine file calls the system. File names are narrow strings
// everywhere in the program: the file system's own bytes on POSIX, UTF-8
// where the system's names are wide.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "buffers.h"
#include "marbrook/engine.h"

namespace marbrook::platform {

// A failure as the system numbers it (errno; GetLastError()).
using Error = unsigned long;

// The system's reason for `error`, one line of text.
std::string Reason(Error error);
// The error that says memory ran out.
Error OutOfMemory();

// The processors this process may run on (those its affinity allows, which
// taskset or a container may narrow), at least one.
std::size_t Processors();

// Which file a name leads to: device and inode, or volume and file index.
struct FileId {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

// What a run over many files keeps between the engine's calls
// (marbrook::Run), each platform's own. A call given none, null, looks at
// everything afresh.
class RunRecord;

// The file that `name` leads to, links followed; false when there is none.
bool Identify(const std::string& name, FileId& id, RunRecord* run = nullptr);
// The size of the file that `name` leads to, links followed; 0 when there
// is none.
std::uint64_t SizeOf(const std::string& name, RunRecord* run = nullptr);

// True when `name` could be opened as a SourceFile now; nothing is kept
// open. Otherwise `missing` tells whether no file of that name is there (a
// directory counts as none) rather than a file that may not be read
// (permissions, another program holding it, a link that is not followed),
// and `reason` is why, "" where the system gave no reason that fits. Where
// `head` is given, it gets the
// first `head_size` bytes of a regular file that can be read, and
// `head_size` how many it got: all of a shorter file's, none where the read
// fails (which the conversion will tell) or the file is a pipe or a device.
bool CanReadSource(const std::string& name, bool& missing, std::string& reason, char* head = nullptr,
                   std::size_t* head_size = nullptr, RunRecord* run = nullptr);

// Whether `name` leads to a folder, links followed.
bool IsFolder(const std::string& name);

// A file open for reading from its start. Opening never waits, but the
// first read of a FIFO waits for its first writer, as cat's open does: a
// FIFO whose writer comes later is read to the end of what it writes.
// Another user's link in a sticky folder that anyone may write to is not
// followed, as the system's rule (fs.protected_symlinks) has it on POSIX,
// whatever it is set to.
class SourceFile final : public ByteSource {
 public:
  // Throws FileError when `name` cannot be opened for reading or is a
  // directory. The empty name is the standard input, read on from where it
  // stands as a pipe is, whatever it is: never regular(). Within `run`, a
  // name is opened in the folder that the run found for it.
  explicit SourceFile(const std::string& name, RunRecord* run = nullptr);
  ~SourceFile() override;
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  // Throws FileError when the read fails.
  std::size_t Read(char* buffer, std::size_t size) override;
  // A regular file's bytes from `offset` on, at most `size`, fewer only at
  // its end; where Read() goes on stays as it was. Throws FileError.
  std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size);
  // The same in one read of the system's: fewer bytes than asked may also
  // mean only that the system gave fewer. Throws FileError.
  std::size_t ReadOnceAt(std::uint64_t offset, char* buffer, std::size_t size);
  // Tells the system that the file will be read from its start to its end
  // in many reads, so that it reads further ahead; a file read whole in one
  // read needs no telling.
  void WillReadInOrder();

  // A regular file (not a pipe or a device), whose size is known.
  bool regular() const { return regular_; }
  std::uint64_t size() const { return size_; }
  const FileId& id() const { return id_; }
  // The name as messages give it: the standard input's is 標準入力.
  const std::string& name() const { return name_; }

 private:
  std::string name_;  // for messages
  std::intptr_t handle_ = -1;
  bool regular_ = false;
  bool awaits_a_writer_ = false;  // a FIFO not read yet (POSIX)
  std::uint64_t size_ = 0;
  FileId id_;
};

// Why the page `name` may not be written, "" when it may: what
// marbrook::PageRefusal says. Nothing is opened for writing.
std::string PageRefusal(const std::string& name, RunRecord* run = nullptr);

// The page while it is written: into a new file in the same directory, put
// in place of the name only by Commit(), so that until then an existing page
// keeps its content; the destructor leaves nothing behind, nor, where the
// file system allows, does a process that is killed (the new file has no
// name, or the system deletes it with its handle). An existing page
// keeps its permissions as far as the umask allows, without set-user and
// set-group bits; a link that PageRefusal allows stays, and the file
// it leads to gets the page. Only a file is ever written: what PageRefusal
// refuses is refused here too, before anything is opened for writing.
class PageFile final : public ByteSink {
 public:
  // Throws FileError; PageRefused for what PageRefusal refuses, and where
  // the file or folder the system then finds is not the one checked;
  // refuses a page that is the file `input`. Within `run`, the page goes
  // into the folder that the run found for its name.
  PageFile(const std::string& name, const FileId& input, RunRecord* run = nullptr);
  ~PageFile() override;
  PageFile(const PageFile&) = delete;
  PageFile& operator=(const PageFile&) = delete;

  // Throws FileError when the write fails.
  void Write(const char* data, std::size_t size) override;
  // Puts the complete page in place, closed before it replaces an old one;
  // throws FileError, and then the old page is as it was, or none is there.
  void Commit();

 private:
  std::string name_;       // as given, for messages
  std::string target_;     // the file that gets the page, links followed: its
                           // name in folder_ where that is held open
  std::string temporary_;  // the new file's name, while it has one
  std::intptr_t handle_ = -1;
  std::intptr_t folder_ = -1;   // the page's folder, held open where the system can
  bool owns_folder_ = true;     // false for a run's folder, which the run holds
  RunRecord* run_ = nullptr;    // the run the page belongs to, where there is one
  bool fresh_ = false;          // whether no page was there (Linux)
  std::uint64_t written_ = 0;   // the page's size so far
  std::uint64_t reserved_ = 0;  // where the blocks set aside for it end
};

// What marbrook::EndCleanlyOnSignals does.
void EndCleanlyOnSignals();

// The standard output as the page: written as the page is made, where a
// failure leaves what was written before it; never closed.
class StandardOutput final : public ByteSink {
 public:
  // Throws FileError where the process has no standard output; PageRefused
  // where it is the file `input`, which the page would overwrite as it is
  // read.
  explicit StandardOutput(const FileId& input);
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;

  // Throws FileError when the write fails, a closed pipe's included.
  void Write(const char* data, std::size_t size) override;

 private:
  std::intptr_t handle_ = -1;
};

// A file in the system's temporary folder with no name (or one taken away
// at once), the user's alone, for what would otherwise be held in memory:
// the bytes of an address longer than any real one. It goes with the
// object, or with the process.
class SpillFile {
 public:
  // Throws FileError.
  SpillFile();
  ~SpillFile();
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;

  // Throws FileError.
  void WriteAt(std::uint64_t offset, const char* data, std::size_t size);
  // Fewer bytes than asked only at its end. Throws FileError.
  std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size);

 private:
  std::string folder_;  // for messages
  std::intptr_t handle_ = -1;
};

// The length of the directory part of `name`: up to and including its last
// directory separator ("/" here; "\" or "/", else a drive's ":", on
// Windows); 0 when it has none.
std::size_t DirectoryPartLength(std::string_view name);

// The name under which the directory lists the ordinary file (not hidden,
// not a system file, not a directory) that `name` matches, without its
// directory part, which is the first `directory_length` bytes of `name`;
// "" when it lists none. A FIFO or a device, which has no stored name of its
// own, keeps the one given.
std::string ListedName(const std::string& name, std::size_t directory_length, RunRecord* run = nullptr);

// What marbrook::KindOf says.
FileKind KindOf(const std::string& name, RunRecord* run = nullptr);

// Whether `name` names a device rather than a file: on Windows a name whose
// last component is reserved (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to
// LPT9, in any case, before any extension, trailing blanks or dots) or a
// "\\.\" device path. Never on POSIX, where a device is told by what it is,
// not by its name (PageRefusal).
bool IsDeviceName(std::string_view name);

// What marbrook::CompareNames says: names of one folder ordered as its
// file system tells them apart.
int CompareNames(std::string_view a, std::string_view b);

}  // namespace marbrook::platform
