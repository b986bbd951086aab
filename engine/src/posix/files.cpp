// Reading a file, which file a name leads to, and the directory search, on
// POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "failure.h"
#include "platform.h"
#include "run_record.h"
#include "walk.h"

namespace marbrook {

Run::Run() : record_(std::make_unique<platform::RunRecord>()) {}
Run::~Run() = default;

}  // namespace marbrook

namespace marbrook::platform {
namespace {

FileId IdOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

bool IsListed(const std::string& path, struct stat& st) {
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

RunRecord::~RunRecord() {
  for (const auto& [directory, folder] : folders_) {
    if (folder->fd >= 0) ::close(folder->fd);
  }
}

Look RunRecord::LookAt(const std::string& name) {
  const std::lock_guard lock(looks_mutex_);
  Remembered* oldest = &looks_.front();
  for (Remembered& r : looks_) {
    if (r.used != 0 && r.name == name) {
      r.used = ++clock_;
      return r.look;
    }
    if (r.used < oldest->used) oldest = &r;
  }
  Look look;
  if (::lstat(name.c_str(), &look.entry) != 0) look.error = errno;
  if (look.error == 0 && S_ISLNK(look.entry.st_mode)) {
    if (::stat(name.c_str(), &look.target) != 0) look.target_error = errno;
  } else {
    look.target = look.entry;
    look.target_error = look.error;
  }
  oldest->name = name;
  oldest->look = look;
  oldest->used = ++clock_;
  remembering_.store(true, std::memory_order_relaxed);
  return look;
}

void RunRecord::Forget() {
  // Only the first conversion of a run finds looks to forget: the others
  // need not wait for one another.
  if (!remembering_.load(std::memory_order_relaxed)) return;
  const std::lock_guard lock(looks_mutex_);
  for (Remembered& r : looks_) r.used = 0;
  remembering_.store(false, std::memory_order_relaxed);
}

bool Identify(const std::string& name, FileId& id, RunRecord* run) {
  struct stat st {};
  if (run != nullptr) {
    const Look look = run->LookAt(name);
    if (look.target_error != 0) return false;
    st = look.target;
  } else if (::stat(name.c_str(), &st) != 0) {
    return false;
  }
  id = IdOf(st);
  return true;
}

std::uint64_t SizeOf(const std::string& name, RunRecord* run) {
  struct stat st {};
  if (run != nullptr) {
    const Look look = run->LookAt(name);
    if (look.target_error != 0) return 0;
    st = look.target;
  } else if (::stat(name.c_str(), &st) != 0) {
    return 0;
  }
  return static_cast<std::uint64_t>(st.st_size);
}

namespace {

// O_NONBLOCK for the open: a FIFO with no writer then opens at once.
constexpr int kSourceFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// What OpenSource gives, for a look, in place of a FIFO that may be read:
// opened and closed, it would take its writer's text away from the
// conversion, which opens it again.
constexpr int kAFifoToRead = -2;

// Opens `name` as SourceFile reads it, never through another user's link in
// a sticky folder that anyone may write to (MayTrust): such a link may have
// been put there to lead the conversion onto a file that only the user may
// read, whose text the page would then show its planter. -1, with `refusal`
// or the error in `error`, where it may not or cannot be opened; a directory
// fails with EISDIR. For a look (`only_to_look`), a FIFO is not opened: only
// its permission is asked, and kAFifoToRead tells that it may be read.
int OpenSource(const std::string& name, struct stat& st, int& error, std::string& refusal, RunRecord* run,
               bool only_to_look = false) {
  const auto may_read = [&](int folder, const char* entry) {
    if (::faccessat(folder, entry, R_OK, AT_EACCESS) != 0) {
      error = errno;
      return -1;
    }
    return kAFifoToRead;
  };
  const auto opened = [&](int fd) {
    if (fd < 0) {
      error = errno;
      return -1;
    }
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
      error = S_ISDIR(st.st_mode) ? EISDIR : errno;
      ::close(fd);
      return -1;
    }
    return fd;
  };
  // Within a run, a name in a folder that the run walked and holds is opened
  // there; a link takes the whole walk.
  if (run != nullptr) {
    const std::size_t directory = DirectoryPartLength(name);
    const std::string base = name.substr(directory);
    const RunFolder* const folder = run->FolderOf(std::string_view(name).substr(0, directory));
    if (folder != nullptr && folder->fd >= 0 && IsEntryName(base)) {
      if (only_to_look) {
        // The run's look at the name tells what is there: a file opened
        // without following a link is what it saw.
        const Look look = run->LookAt(name);
        if (look.error == 0 && S_ISFIFO(look.entry.st_mode)) {
          st = look.entry;
          return may_read(folder->fd, base.c_str());
        }
        if (look.error == 0 && S_ISREG(look.entry.st_mode)) {
          const int fd = ::openat(folder->fd, base.c_str(), kSourceFlags | O_NOFOLLOW);
          if (fd >= 0) {
            st = look.entry;
            return fd;
          }
          if (errno != ELOOP) {
            error = errno;
            return -1;
          }
        }
      }
      const int fd = ::openat(folder->fd, base.c_str(), kSourceFlags | O_NOFOLLOW);
      if (fd >= 0 || errno != ELOOP) return opened(fd);
    }
  }
  // The links are checked by hand, then the file is opened in the folder
  // found, held open: it must be the folder and the file that were checked.
  Walked walked;
  Error walk_error = 0;
  if (!Walk(name, WalkTo::kInput, walked, refusal, walk_error)) {
    error = static_cast<int>(walk_error);
    return -1;
  }
  if (walked.by_the_system) return opened(::open(walked.Path().c_str(), kSourceFlags));
  if (only_to_look && S_ISFIFO(walked.file_stat.st_mode)) {
    st = walked.file_stat;
    return may_read(AT_FDCWD, walked.Path().c_str());
  }
  const Descriptor folder(::open(walked.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) {
    error = errno;
    return -1;
  }
  struct stat folder_st {};
  if (::fstat(folder.get(), &folder_st) != 0 || !SameInode(folder_st, walked.folder_stat)) {
    refusal = kChangedWhileChecked;
    return -1;
  }
  const int fd = opened(::openat(folder.get(), walked.name.c_str(), kSourceFlags | O_NOFOLLOW));
  if (fd >= 0 && !SameInode(st, walked.file_stat)) {
    ::close(fd);
    refusal = kChangedWhileChecked;
    return -1;
  }
  return fd;
}

// Nor can a file be there when a folder of the name is none, or the name is
// too long.
bool NoFileThere(int error) {
  return error == ENOENT || error == ENOTDIR || error == EISDIR || error == ENAMETOOLONG || error == ELOOP;
}

// Reads the first `*head_size` bytes of the regular file `fd` whose stat
// gave `size` into `head`, and sets `*head_size` to how many it got. A file
// of the size that the stat gave has ended when that many are read: one
// read for a small file.
void ReadHead(int fd, std::uint64_t size, char* head, std::size_t* head_size) {
  const std::size_t want = *head_size;
  std::size_t done = 0;
  while (done < want && (size == 0 || done < size)) {
    const ssize_t got = ::pread(fd, head + done, want - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  *head_size = done;
}

}  // namespace

bool CanReadSource(const std::string& name, bool& missing, std::string& reason, char* head, std::size_t* head_size,
                   RunRecord* run) {
  missing = false;
  reason.clear();
  int failure = 0;
  struct stat st {};
  const int fd = OpenSource(name, st, failure, reason, run, true);
  if (fd == kAFifoToRead) {
    if (head != nullptr) *head_size = 0;
    return true;
  }
  if (fd >= 0) {
    if (head != nullptr) {
      if (S_ISREG(st.st_mode)) {
        ReadHead(fd, static_cast<std::uint64_t>(st.st_size), head, head_size);
      } else {
        *head_size = 0;
      }
    }
    ::close(fd);
    return true;
  }
  if (reason.empty()) {
    missing = NoFileThere(failure);
    if (failure != 0) reason = Reason(static_cast<Error>(failure));
  }
  return false;
}

SourceFile::SourceFile(const std::string& name, RunRecord* run) : name_(name) {
  struct stat st {};
  if (name.empty()) {
    // A copy of the descriptor, closed as any other; the standard input
    // stays open. Never in the place of a standard descriptor that was
    // closed.
    name_ = kStandardInput;
    handle_ = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (handle_ < 0 || ::fstat(static_cast<int>(handle_), &st) != 0) {
      throw Failure(kCannotOpenInput, name_, static_cast<Error>(errno));
    }
    id_ = IdOf(st);
    return;
  }
  int error = 0;
  std::string refusal;
  const int fd = OpenSource(name, st, error, refusal, run);
  if (fd < 0 && !refusal.empty()) throw Failure(kCannotOpenInput, name, refusal);
  if (fd < 0) throw Failure(kCannotOpenInput, name, static_cast<Error>(error));
  // A read of a regular file never waits, O_NONBLOCK or not; one of a FIFO
  // or a device must wait for its data. The other flags are no status
  // flags, which F_SETFL sets.
  if (!S_ISREG(st.st_mode) && ::fcntl(fd, F_SETFL, O_RDONLY) != 0) {
    error = errno;
    ::close(fd);
    throw Failure(kCannotOpenInput, name, static_cast<Error>(error));
  }
  handle_ = fd;
  regular_ = S_ISREG(st.st_mode);
  awaits_a_writer_ = S_ISFIFO(st.st_mode);
  size_ = regular_ ? static_cast<std::uint64_t>(st.st_size) : 0;
  id_ = IdOf(st);
}

namespace {

// A read that ends before the size the file had when it was opened: a
// failure where the file has shrunk since, cut while it was read, whose
// page would silently be a part of it. A file that gives less than its size
// says and stays so (some of /sys's) is read as it is.
void FailIfShrunk(int fd, std::uint64_t size, const std::string& name) {
  struct stat st {};
  if (::fstat(fd, &st) == 0 && static_cast<std::uint64_t>(st.st_size) < size) {
    throw Failure(kCannotReadInput, name, kShrankWhileRead);
  }
}

}  // namespace

SourceFile::~SourceFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

std::size_t SourceFile::Read(char* buffer, std::size_t size) {
  // Opened without waiting, a FIFO that no writer has opened yet would read
  // as ended; the system tells when the first writer has written or gone,
  // and only then does a read tell the FIFO's end.
  if (awaits_a_writer_) {
    pollfd ready{static_cast<int>(handle_), POLLIN, 0};
    while (::poll(&ready, 1, -1) < 0) {
      if (errno != EINTR) throw Failure(kCannotReadInput, name_, static_cast<Error>(errno));
    }
    awaits_a_writer_ = false;
  }
  for (;;) {
    const ssize_t got = ::read(static_cast<int>(handle_), buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw Failure(kCannotReadInput, name_, static_cast<Error>(errno));
  }
}

std::size_t SourceFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(static_cast<int>(handle_), buffer + done, size - done, static_cast<off_t>(offset + done));
    if (got == 0) {
      if (offset + done < size_) FailIfShrunk(static_cast<int>(handle_), size_, name_);
      break;
    }
    if (got < 0) {
      if (errno == EINTR) continue;
      throw Failure(kCannotReadInput, name_, static_cast<Error>(errno));
    }
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::size_t SourceFile::ReadOnceAt(std::uint64_t offset, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::pread(static_cast<int>(handle_), buffer, size, static_cast<off_t>(offset));
    if (got == 0 && size > 0 && offset < size_) FailIfShrunk(static_cast<int>(handle_), size_, name_);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw Failure(kCannotReadInput, name_, static_cast<Error>(errno));
  }
}

void SourceFile::WillReadInOrder() { ::posix_fadvise(static_cast<int>(handle_), 0, 0, POSIX_FADV_SEQUENTIAL); }

SpillFile::SpillFile() {
  const char* tmp = std::getenv("TMPDIR");
  folder_ = tmp != nullptr && *tmp == '/' ? tmp : "/tmp";
  const std::string shown = std::string(kTemporaryFile) + " (" + folder_ + ")";
  int fd = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // A file system without unnamed files: a new name of its own, taken
    // away at once.
    std::string name = folder_ + "/marbrook-address.XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
  }
  if (fd < 0) throw Failure(kCannotWriteOutput, shown, static_cast<Error>(errno));
  handle_ = fd;
  folder_ = shown;
}

SpillFile::~SpillFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

void SpillFile::WriteAt(std::uint64_t offset, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::pwrite(static_cast<int>(handle_), data, size, static_cast<off_t>(offset));
    if (put < 0) {
      if (errno == EINTR) continue;
      throw Failure(kCannotWriteOutput, folder_, static_cast<Error>(errno));
    }
    data += put;
    size -= static_cast<std::size_t>(put);
    offset += static_cast<std::uint64_t>(put);
  }
}

std::size_t SpillFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(static_cast<int>(handle_), buffer + done, size - done, static_cast<off_t>(offset + done));
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      throw Failure(kCannotReadInput, folder_, static_cast<Error>(errno));
    }
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::size_t DirectoryPartLength(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

namespace {

bool IsAscii(std::string_view s) {
  for (const char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// Whether the directory may store the file under a name other than the one
// given: only where the same file answers to another letter case. Where it
// does not, the directory keeps the names as given, this one the stored one,
// and no listing is read.
enum class Stored : std::uint8_t { kAsGiven, kPerhapsOtherwise, kUntried };
Stored HowStored(const std::string& name, std::size_t directory_length, const struct stat& target) {
  std::string other = name;
  for (std::size_t i = directory_length; i < other.size(); ++i) {
    const char c = other[i];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      other[i] = static_cast<char>(c ^ 0x20);
      struct stat st {};
      const bool same = ::stat(other.c_str(), &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino;
      return same ? Stored::kPerhapsOtherwise : Stored::kAsGiven;
    }
  }
  return Stored::kUntried;  // no letter to try: the listing tells
}

}  // namespace

std::string ListedName(const std::string& name, std::size_t directory_length, RunRecord* run) {
  const std::string head = name.substr(0, directory_length);
  const std::string base = name.substr(directory_length);
  // Names are taken literally: "*" and "?" are ordinary characters here. A
  // name that begins with "." is hidden.
  struct stat target {};
  if (base.empty()) return "";
  if (run != nullptr) {
    const Look look = run->LookAt(name);
    if (look.target_error != 0) return "";
    target = look.target;
  } else if (::stat(name.c_str(), &target) != 0) {
    return "";
  }
  if (S_ISDIR(target.st_mode)) return "";
  if (!S_ISREG(target.st_mode)) return base;
  if (base.front() == '.') return "";
  // A run asks each folder once: all its names are stored as given or none.
  RunFolder* const folder = run != nullptr ? run->FolderOf(head) : nullptr;
  if (folder != nullptr && folder->keeps_names.load(std::memory_order_relaxed)) return base;
  if (HowStored(name, directory_length, target) == Stored::kAsGiven) {
    if (folder != nullptr) folder->keeps_names.store(true, std::memory_order_relaxed);
    return base;
  }

  std::unique_ptr<DIR, DirCloser> dir(::opendir(head.empty() ? "." : head.c_str()));
  if (!dir) return "";
  // On a case-insensitive file system the name given may differ from the
  // stored one; the stored entry is the one that is the same file. Only a
  // name that could fold to the one given is looked at: the listing's names
  // are compared first, and a stat is made for those alone.
  const bool ascii = IsAscii(base);
  std::string same_file;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view stored = entry->d_name;
    if (stored == base) return base;
    if (!same_file.empty() || stored.front() == '.') continue;
    if (entry->d_type != DT_REG && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) continue;
    if (ascii ? !EqualIgnoringAsciiCase(stored, base) : IsAscii(stored)) continue;
    struct stat st {};
    if (IsListed(head + std::string(stored), st) && st.st_dev == target.st_dev && st.st_ino == target.st_ino) {
      same_file = stored;
    }
  }
  return same_file;
}

bool IsDeviceName(std::string_view) { return false; }

FileKind KindOf(const std::string& name, RunRecord* run) {
  struct stat st {};
  if (run != nullptr) {
    const Look look = run->LookAt(name);
    if (look.target_error != 0) return FileKind::kNone;
    st = look.target;
  } else if (::stat(name.c_str(), &st) != 0) {
    return FileKind::kNone;
  }
  if (S_ISREG(st.st_mode)) return FileKind::kFile;
  if (S_ISDIR(st.st_mode)) return FileKind::kFolder;
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return FileKind::kDevice;
  return FileKind::kOther;
}

int CompareNames(std::string_view a, std::string_view b) { return a.compare(b); }

bool IsFolder(const std::string& name) {
  struct stat st {};
  return !name.empty() && ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace marbrook::platform
