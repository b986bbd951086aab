#include "output_target.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <random>

#include "marbrook/io.h"

namespace marbrook {
namespace {

constexpr char kCreate[] = "出力ファイルを作成できません";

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

}  // namespace

OutputTarget::OutputTarget(const std::string& name, const struct stat& input)
    : name_(name), path_(FollowLinks(name)), dir_(DirectoryOf(path_)) {
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) {
    if (errno != ENOENT) throw SystemError(kCreate, name_, errno);
    OpenTemporary(0666);
    return;
  }
  if (st.st_dev == input.st_dev && st.st_ino == input.st_ino) {
    throw FileError(std::string(kCreate) + ": " + name_ + ": 入力ファイルと同じファイルです");
  }
  if (S_ISDIR(st.st_mode)) throw SystemError(kCreate, name_, EISDIR);
  if (!S_ISREG(st.st_mode)) {
    direct_ = true;
    fd_ = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) throw SystemError(kCreate, name_, errno);
    return;
  }
  // A file the user may not write stays as it is, as if opened for writing.
  if (::faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) != 0) throw SystemError(kCreate, name_, errno);
  OpenTemporary(st.st_mode & 07777);
  if (::fchmod(fd_, st.st_mode & 07777) != 0) {
    // Not fatal: the new content matters more than the old mode bits.
  }
  if (::fchown(fd_, st.st_uid, st.st_gid) != 0) {
    // Only root may give the file away; others keep their own ownership.
  }
}

OutputTarget::~OutputTarget() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

std::string OutputTarget::NewTemporaryName() {
  static std::mt19937_64 random{std::random_device{}()};
  const std::size_t slash = path_.rfind('/');
  std::string base = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix(8, '0');
  for (char& c : suffix) c = kDigits[random() % 36];
  // The hidden name adds 14 bytes to the output's, and must still fit in a
  // directory entry when the output's own name is as long as one may be.
  base.resize(std::min(base.size(), std::size_t{NAME_MAX} - (1 + 1 + suffix.size() + 4)));
  return dir_ + "/." + base + "." + suffix + ".tmp";
}

void OutputTarget::OpenTemporary(mode_t mode) {
  fd_ = ::open(dir_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd_ >= 0) {
    unnamed_ = true;
    return;
  }
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) throw SystemError(kCreate, name_, errno);
  // The file system has no unnamed files: use a hidden name beside the output.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = NewTemporaryName();
    fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd_ >= 0) {
      temp_ = std::move(temp);
      return;
    }
    if (errno != EEXIST) throw SystemError(kCreate, name_, errno);
  }
  throw SystemError(kCreate, name_, EEXIST);
}

void OutputTarget::Commit() {
  if (direct_) {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw SystemError("出力ファイルに書き込めません", name_, errno);
    return;
  }
  if (unnamed_) {
    // Give the complete file a hidden name, then move it over the output.
    const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0; temp_.empty(); ++attempt) {
      std::string temp = NewTemporaryName();
      if (::linkat(fd_, "", AT_FDCWD, temp.c_str(), AT_EMPTY_PATH) == 0 ||
          ::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        temp_ = std::move(temp);
      } else if (errno != EEXIST || attempt == 100) {
        throw SystemError(kCreate, name_, errno);
      }
    }
  }
  if (::rename(temp_.c_str(), path_.c_str()) != 0) throw SystemError(kCreate, name_, errno);
  temp_.clear();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) throw SystemError("出力ファイルに書き込めません", name_, errno);
}

}  // namespace marbrook
