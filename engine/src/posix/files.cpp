// Reading a file, which file a name leads to, and the directory search, on
// POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "failure.h"
#include "platform.h"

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

bool Identify(const std::string& name, FileId& id) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return false;
  id = IdOf(st);
  return true;
}

namespace {

// Opens `name` as SourceFile reads it: -1 and the error in `error` when it
// cannot; a directory fails with EISDIR.
int OpenSource(const std::string& name, struct stat& st, int& error) {
  // O_NONBLOCK only for the open: a FIFO with no writer then reads as empty
  // instead of hanging.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  const int flags = ::fstat(fd, &st) != 0 ? -1 : ::fcntl(fd, F_GETFL);
  if (flags < 0 || S_ISDIR(st.st_mode) || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    error = flags >= 0 && S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool CanReadSource(const std::string& name, bool& missing, Error& error) {
  struct stat st {};
  int open_error = 0;
  const int fd = OpenSource(name, st, open_error);
  missing = false;
  error = 0;
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  // Nor can a file be there when a folder of the name is none, or the name
  // is too long.
  missing = open_error == ENOENT || open_error == ENOTDIR || open_error == EISDIR || open_error == ENAMETOOLONG ||
            open_error == ELOOP;
  error = static_cast<Error>(open_error);
  return false;
}

SourceFile::SourceFile(const std::string& name) : name_(name) {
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
  const int fd = OpenSource(name, st, error);
  if (fd < 0) throw Failure(kCannotOpenInput, name, static_cast<Error>(error));
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  handle_ = fd;
  regular_ = S_ISREG(st.st_mode);
  size_ = regular_ ? static_cast<std::uint64_t>(st.st_size) : 0;
  id_ = IdOf(st);
}

SourceFile::~SourceFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

std::size_t SourceFile::Read(char* buffer, std::size_t size) {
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
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      throw Failure(kCannotReadInput, name_, static_cast<Error>(errno));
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
// does not, the name given is the stored one and no listing is read.
bool MayBeStoredOtherwise(const std::string& name, std::size_t directory_length, const struct stat& target) {
  std::string other = name;
  for (std::size_t i = directory_length; i < other.size(); ++i) {
    const char c = other[i];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      other[i] = static_cast<char>(c ^ 0x20);
      struct stat st {};
      return ::stat(other.c_str(), &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino;
    }
  }
  return true;  // no letter to try: the listing tells
}

}  // namespace

std::string ListedName(const std::string& name, std::size_t directory_length) {
  const std::string head = name.substr(0, directory_length);
  const std::string base = name.substr(directory_length);
  // Names are taken literally: "*" and "?" are ordinary characters here. A
  // name that begins with "." is hidden.
  struct stat target {};
  if (base.empty() || ::stat(name.c_str(), &target) != 0 || S_ISDIR(target.st_mode)) return "";
  if (!S_ISREG(target.st_mode)) return base;
  if (base.front() == '.') return "";
  if (!MayBeStoredOtherwise(name, directory_length, target)) return base;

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

int CompareNames(std::string_view a, std::string_view b) { return a.compare(b); }

}  // namespace marbrook::platform
