#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "marbrook/document.h"
#include "marbrook/engine.h"

namespace marbrook {

bool FileExists(const std::string& name) {
  // O_NONBLOCK: a FIFO with no writer must not hang the test.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool readable = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  ::close(fd);
  return readable;
}

std::string HtmlFileName(std::string_view name) {
  const std::size_t dot = name.find('.');
  std::string result(name.substr(0, dot));
  result += ".html";
  return result;
}

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

bool IsListed(const std::string& path, struct stat& st) {
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string LongFileName(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  const std::size_t base_at = slash == std::string::npos ? 0 : slash + 1;
  std::string head = name.substr(0, base_at);
  const std::string base = name.substr(base_at);

  // Names are taken literally: "*" and "?" are ordinary characters here.
  struct stat target {};
  if (base.empty() || base.front() == '.' || !IsListed(name, target)) return head;

  std::unique_ptr<DIR, DirCloser> dir(::opendir(head.empty() ? "." : head.c_str()));
  if (!dir) return head;
  // On a case-insensitive file system the name given may differ from the
  // stored one; the stored entry is the one that is the same file.
  std::string same_file;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view stored = entry->d_name;
    if (stored == base) return head + base;
    if (!same_file.empty() || stored.front() == '.') continue;
    struct stat st {};
    if (IsListed(head + std::string(stored), st) && st.st_dev == target.st_dev && st.st_ino == target.st_ino) {
      same_file = stored;
    }
  }
  return head + same_file;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace marbrook
