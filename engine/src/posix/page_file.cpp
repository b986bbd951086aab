// The page written beside its name and put in place when complete, on POSIX
// systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <random>

#include "failure.h"
#include "platform.h"

namespace marbrook::platform {
namespace {

// Follows symbolic links in the last component, also a dangling one, so
// that the link stays and the file it names gets the content.
std::string FollowLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return path;
    target.resize(static_cast<std::size_t>(n));
    if (target.front() != '/') {
      const std::size_t slash = path.rfind('/');
      if (slash != std::string::npos) target.insert(0, path, 0, slash + 1);
    }
    path = std::move(target);
  }
  return path;  // a loop: opening it reports ELOOP
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}
Error LastError() { return static_cast<Error>(errno); }

// A hidden name beside `path` for its new content.
std::string NewTemporaryName(const std::string& path) {
  thread_local std::mt19937_64 random{std::random_device{}()};
  const std::size_t slash = path.rfind('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix(8, '0');
  for (char& c : suffix) c = kDigits[random() % 36];
  // The hidden name adds 14 bytes to the output's, and must still fit in a
  // directory entry when the output's own name is as long as one may be.
  base.resize(std::min(base.size(), std::size_t{NAME_MAX} - (1 + 1 + suffix.size() + 4)));
  return DirectoryOf(path) + "/." + base + "." + suffix + ".tmp";
}

}  // namespace

PageFile::PageFile(const std::string& name, const FileId& input) : name_(name), target_(FollowLinks(name)) {
  struct stat st {};
  mode_t mode = 0666;
  bool replaces = false;  // an existing page, whose mode and owner stay
  if (::stat(target_.c_str(), &st) != 0) {
    if (errno != ENOENT) throw Failure(kCannotCreateOutput, name_, LastError());
  } else {
    if (FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)} == input) {
      throw Failure(kCannotCreateOutput, name_, kOutputIsTheInput);
    }
    if (S_ISDIR(st.st_mode)) throw Failure(kCannotCreateOutput, name_, Error{EISDIR});
    if (!S_ISREG(st.st_mode)) {
      direct_ = true;
      handle_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
      if (handle_ < 0) throw Failure(kCannotCreateOutput, name_, LastError());
      return;
    }
    // A file the user may not write stays as it is, as if opened for writing.
    if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
      throw Failure(kCannotCreateOutput, name_, LastError());
    }
    mode = st.st_mode & 07777;
    replaces = true;
  }

  const std::string dir = DirectoryOf(target_);
  int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd < 0) {
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      throw Failure(kCannotCreateOutput, name_, LastError());
    }
    // The file system has no unnamed files: use a hidden name beside the output.
    for (int attempt = 0; fd < 0; ++attempt) {
      std::string temp = NewTemporaryName(target_);
      fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      if (fd >= 0) {
        temporary_ = std::move(temp);
      } else if (errno != EEXIST || attempt == 100) {
        throw Failure(kCannotCreateOutput, name_, LastError());
      }
    }
  }
  handle_ = fd;
  if (replaces) {
    if (::fchmod(fd, mode) != 0) {
      // Not fatal: the new content matters more than the old mode bits.
    }
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
      // Only root may give the file away; others keep their own ownership.
    }
  }
}

PageFile::~PageFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void PageFile::Write(const char* data, std::size_t size) {
  // A large page's blocks are set aside well ahead of its writes, in a few
  // large steps: the file system then finds room for many at once, not page
  // by page as they are written, which costs the writes a fifth more time.
  // Only a help: where it fails, the writes find their room themselves.
  constexpr std::uint64_t kFrom = 1 << 20, kLargestStep = 64 << 20;
  const std::uint64_t end = written_ + size;
  if (!direct_ && end > reserved_ && end >= kFrom) {
    const std::uint64_t until = end + std::min(end, kLargestStep);
    reserved_ = ::fallocate(static_cast<int>(handle_), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(reserved_),
                            static_cast<off_t>(until - reserved_)) == 0
                    ? until
                    : UINT64_MAX;
  }
  written_ = end;
  while (size > 0) {
    const ssize_t put = ::write(static_cast<int>(handle_), data, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      throw Failure(kCannotWriteOutput, name_, LastError());
    }
    data += put;
    size -= static_cast<std::size_t>(put);
  }
}

void PageFile::Commit() {
  const int fd = static_cast<int>(handle_);
  if (!direct_) {
    // The blocks set aside past the page's end are given back. Should that
    // fail, the page is still whole and of its size.
    if (reserved_ > written_ && reserved_ != UINT64_MAX && ::ftruncate(fd, static_cast<off_t>(written_)) != 0) {
    }
    if (temporary_.empty()) {
      // Give the complete unnamed file a hidden name, then move it over the
      // output.
      const std::string proc = "/proc/self/fd/" + std::to_string(fd);
      for (int attempt = 0; temporary_.empty(); ++attempt) {
        std::string temp = NewTemporaryName(target_);
        if (::linkat(fd, "", AT_FDCWD, temp.c_str(), AT_EMPTY_PATH) == 0 ||
            ::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
          temporary_ = std::move(temp);
        } else if (errno != EEXIST || attempt == 100) {
          throw Failure(kCannotCreateOutput, name_, LastError());
        }
      }
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) throw Failure(kCannotCreateOutput, name_, LastError());
    temporary_.clear();
  }
  handle_ = -1;
  if (::close(fd) != 0) throw Failure(kCannotWriteOutput, name_, LastError());
}

}  // namespace marbrook::platform
