// The page written beside its name and put in place when complete, or onto
// the standard output, on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <memory>
#include <mutex>
#include <random>
#include <shared_mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "failure.h"
#include "platform.h"
#include "run_record.h"
#include "walk.h"

namespace marbrook::platform {
namespace {

Error LastError() { return static_cast<Error>(errno); }

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The path the system gives an open file, links resolved; "" where it gives
// none (no /proc).
std::string PathOf(int fd) {
  std::string path;
  if (!ReadLink("/proc/self/fd/" + std::to_string(fd), PATH_MAX, path) || !path.starts_with("/") ||
      path.ends_with(" (deleted)")) {
    return {};
  }
  return path;
}

// Where the page goes: its folder, held open, and its name there, never a
// link; or why not.
struct PagePlace {
  Descriptor own_folder;  // where the place holds the folder itself
  int folder = -1;        // held here or by a run
  RunFolder* run_folder = nullptr;
  std::string name;
  bool exists = false;
  struct stat page_stat {};
  std::string refusal;
  Error error = 0;
};

// The links are checked by hand (Walk), but followed by the system, under
// its own rules, which may be stricter still: the file it opens, and the
// folder it takes the page's place in, must be what was checked. Only a
// dangling link, which no open follows, is followed by hand. From here on
// the folder is held open: whatever its name leads to later, the page goes
// where it was checked.
PagePlace Locate(const std::string& name) {
  PagePlace place;
  Walked walked;
  if (!Walk(name, WalkTo::kPage, walked, place.refusal, place.error)) return place;
  std::string folder = walked.folder;
  place.name = walked.name;
  struct stat st {};
  if (walked.exists) {
    const Descriptor file(::open(name.c_str(), O_PATH | O_CLOEXEC));
    if (file.get() < 0) {
      place.error = LastError();
      return place;
    }
    if (::fstat(file.get(), &st) != 0 || !SameInode(st, walked.file_stat)) {
      place.refusal = kChangedWhileChecked;
      return place;
    }
    if (const std::string path = PathOf(file.get()); !path.empty()) {
      folder = DirectoryOf(path);
      place.name = BaseOf(path);
    }
  } else if (::lstat(name.c_str(), &st) != 0 && errno == ENOENT) {
    folder = DirectoryOf(name);
    place.name = BaseOf(name);
  }
  place.own_folder = Descriptor(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  place.folder = place.own_folder.get();
  if (place.folder < 0) {
    place.error = LastError();
    return place;
  }
  struct stat page {};
  if (::fstat(place.folder, &st) != 0 || !SameInode(st, walked.folder_stat) ||
      (walked.exists && (::fstatat(place.folder, place.name.c_str(), &page, AT_SYMLINK_NOFOLLOW) != 0 ||
                         !SameInode(page, walked.file_stat)))) {
    place.refusal = kChangedWhileChecked;
    return place;
  }
  place.exists = walked.exists;
  place.page_stat = walked.file_stat;
  return place;
}

// Within a run, where the page's folder is one the run walked and holds:
// the page's own name looked at there. A new page or a file goes there;
// anything else (a link, what is no file, another user's file in a shared
// folder) takes the whole way, as without the run, which refuses it.
PagePlace Locate(const std::string& name, RunRecord* run) {
  const std::size_t directory = DirectoryPartLength(name);
  const std::string base = name.substr(directory);
  RunFolder* const folder = run != nullptr ? run->FolderOf(std::string_view(name).substr(0, directory)) : nullptr;
  if (folder != nullptr && folder->fd >= 0 && IsEntryName(base)) {
    PagePlace place;
    const int looked = ::fstatat(folder->fd, base.c_str(), &place.page_stat, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
    if (looked == ENOENT ||
        (looked == 0 && S_ISREG(place.page_stat.st_mode) && MayTrust(place.page_stat, folder->st))) {
      place.folder = folder->fd;
      place.run_folder = folder;
      place.name = base;
      place.exists = looked == 0;
      return place;
    }
  }
  return Locate(name);
}

// Linking the unnamed file through its descriptor itself needs a privilege
// before Linux 6.10; once refused, only its name under /proc is tried.
std::atomic<bool> g_linked_by_descriptor_refused{false};

// Gives the unnamed file `fd` the name `name` in `folder`, which a link
// never replaces; false, and errno, where it cannot.
bool LinkUnnamed(int fd, int folder, const std::string& name) {
  const auto by_proc = [&] {
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, proc.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
  };
  if (g_linked_by_descriptor_refused.load(std::memory_order_relaxed)) return by_proc();
  if (::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) return true;
  // Only the missing privilege says ENOENT; anything else (a name taken)
  // the other way would say again.
  if (errno != ENOENT) return false;
  g_linked_by_descriptor_refused.store(true, std::memory_order_relaxed);
  return by_proc();
}

// A page's hidden names are "." PREFIX "." and eight of these ".tmp", where
// PREFIX is the page's own name, cut so that the 14 bytes added still fit
// in a directory entry when the page's name is as long as one may be.
constexpr char kHiddenDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::size_t kHiddenSuffix = 8;
constexpr std::size_t kHiddenAdded = 1 + 1 + kHiddenSuffix + 4;

std::string_view HiddenPrefix(std::string_view base) {
  return base.substr(0, std::min(base.size(), std::size_t{NAME_MAX} - kHiddenAdded));
}

// A hidden name beside the page `base` for its new content.
std::string NewTemporaryName(std::string_view base) {
  thread_local std::mt19937_64 random{std::random_device{}()};
  const std::string_view prefix = HiddenPrefix(base);
  std::string name;
  name.reserve(prefix.size() + kHiddenAdded);
  name.append(".").append(prefix).append(".");
  for (std::size_t i = 0; i < kHiddenSuffix; ++i) name += kHiddenDigits[random() % 36];
  return name.append(".tmp");
}

// Whether `entry` is a hidden name that NewTemporaryName gives a page whose
// names have `prefix`.
bool IsHiddenNameOf(std::string_view entry, std::string_view prefix) {
  if (entry.size() != prefix.size() + kHiddenAdded || entry.front() != '.' || !entry.ends_with(".tmp") ||
      entry.substr(1, prefix.size()) != prefix || entry[1 + prefix.size()] != '.') {
    return false;
  }
  const std::string_view suffix = entry.substr(2 + prefix.size(), kHiddenSuffix);
  return suffix.find_first_not_of(kHiddenDigits) == std::string_view::npos;
}

// The hidden names that this process's new pages have now, each in its
// folder, so that a signal that ends the process can take them away first
// (EndCleanlyOnSignals). A name is given, and taken away, only through the
// gate, which many workers pass at once; the signal's thread closes it and
// keeps it closed until the process has ended, so that no name is given
// after it looked.
class HiddenNames {
 public:
  // Gives a name by `give`, which tells whether it could (errno set where
  // not), and keeps it.
  template <class Giving>
  bool Give(int folder, const std::string& name, Giving give) {
    const std::shared_lock gate(gate_);
    if (!give()) return false;
    const int error = errno;
    {
      const std::lock_guard lock(mutex_);
      names_.emplace_back(folder, name);
    }
    errno = error;
    return true;
  }
  // Forgets a name that went, and takes it away by `take` first, if given.
  void Take(int folder, const std::string& name, void (*take)(int, const std::string&) = nullptr) {
    const std::shared_lock gate(gate_);
    if (take != nullptr) take(folder, name);
    const std::lock_guard lock(mutex_);
    std::erase_if(names_, [&](const auto& kept) { return kept.first == folder && kept.second == name; });
  }
  // Takes every name away, and ends the process for `signal` as the signal
  // would have.
  [[noreturn]] void EndFor(int signal) {
    // Never opened again: the process ends with them closed.
    gate_.lock();
    mutex_.lock();
    for (const auto& [folder, name] : names_) ::unlinkat(folder, name.c_str(), 0);
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
  }

 private:
  std::shared_mutex gate_;
  std::mutex mutex_;  // guards names_
  std::vector<std::pair<int, std::string>> names_;
};

// Never destroyed: the signal's thread may look at it to the very end.
HiddenNames& Hidden() {
  static HiddenNames* const names = new HiddenNames;
  return *names;
}

void RemoveName(int folder, const std::string& name) { ::unlinkat(folder, name.c_str(), 0); }

// The hidden names in `folder` that a process ended while it was replacing a
// page there left behind: files of this pattern, the user's own, with no
// other name, that no process holds. A process that holds one holds a lock
// on it (Commit), so that only what is left behind can be locked.
std::vector<std::string> HiddenNamesIn(int folder) {
  std::vector<std::string> names;
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return names;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listing), ::closedir);
  if (!dir) {
    ::close(listing);
    return names;
  }
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name.size() > kHiddenAdded && name.front() == '.' && name.ends_with(".tmp") &&
        (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN)) {
      names.emplace_back(name);
    }
  }
  return names;
}

void RemoveLeftovers(int folder, const std::vector<std::string>& hidden, std::string_view page) {
  const std::string_view prefix = HiddenPrefix(page);
  for (const std::string& name : hidden) {
    if (!IsHiddenNameOf(name, prefix)) continue;
    const Descriptor file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {}, now {};
    if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        st.st_nlink != 1 || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
      continue;
    }
    if (::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && SameInode(now, st)) {
      ::unlinkat(folder, name.c_str(), 0);
    }
  }
}

}  // namespace

RunFolder* RunRecord::FolderOf(std::string_view directory) {
  {
    const std::shared_lock lock(folders_mutex_);
    if (const auto found = folders_.find(directory); found != folders_.end()) return found->second.get();
  }
  const std::unique_lock lock(folders_mutex_);
  if (const auto found = folders_.find(directory); found != folders_.end()) return found->second.get();
  if (most_folders_ == 0) {
    // A quarter of the descriptors the process may have open, the rest
    // left for the files and the program.
    rlimit limit{};
    most_folders_ = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? std::clamp<rlim_t>(limit.rlim_cur / 4, 1, 256) : 16;
  }
  if (folders_.size() >= most_folders_) return nullptr;
  auto folder = std::make_unique<RunFolder>();
  Position at;
  std::vector<std::string> rest;
  PushComponents(directory, rest);
  Walked unused;
  std::string refusal;
  Error error = 0;
  if (Enter(at, directory.starts_with('/') ? "/" : ".") && WalkOn(at, rest, WalkTo::kFolder, unused, refusal, error)) {
    // Opened by its name, under the system's own rules for links, and held
    // only where that is the folder walked.
    const std::string name = directory.empty() ? "." : std::string(directory);
    Descriptor fd(::open(name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (fd.get() >= 0 && ::fstat(fd.get(), &st) == 0 && SameInode(st, at.here_stat)) folder->fd = fd.release();
  }
  folder->path = std::move(at.here);
  folder->st = at.here_stat;
  folder->links = at.links;
  return folders_.emplace(std::string(directory), std::move(folder)).first->second.get();
}

std::string PageRefusal(const std::string& name, RunRecord* run) {
  if (run != nullptr) {
    // Past a folder that the run walked, only the page's own name is left:
    // no entry, or a file that may be trusted, is no reason to refuse.
    const RunFolder* folder = run->FolderOf(std::string_view(name).substr(0, DirectoryPartLength(name)));
    if (folder != nullptr && folder->fd >= 0) {
      const Look look = run->LookAt(name);
      if (look.error == ENOENT ||
          (look.error == 0 && S_ISREG(look.entry.st_mode) && MayTrust(look.entry, folder->st))) {
        return "";
      }
    }
  }
  // The walk alone: what the system would then do differently is the
  // conversion's to tell.
  Walked walked;
  std::string refusal;
  Error error = 0;
  Walk(name, WalkTo::kPage, walked, refusal, error);
  return refusal;
}

PageFile::PageFile(const std::string& name, const FileId& input, RunRecord* run) : name_(name) {
  if (run != nullptr) run->Forget();
  PagePlace place = Locate(name, run);
  if (!place.refusal.empty()) throw Refusal(name_, place.refusal);
  if (place.error != 0) throw Failure(kCannotCreateOutput, name_, place.error);
  const int folder = place.folder;
  target_ = std::move(place.name);
  const struct stat& st = place.page_stat;
  // A new page gets what the user's umask allows; an old page's permissions
  // are kept, but never more than that, nor its set-user, set-group or
  // sticky bits: the kernel takes the umask off the mode a file is created
  // with.
  mode_t mode = 0666;
  if (place.exists) {
    if (FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)} == input) {
      throw Failure(kCannotCreateOutput, name_, kOutputIsTheInput);
    }
    // A file the user may not write stays as it is, as if opened for writing.
    if (::faccessat(folder, target_.c_str(), W_OK, AT_EACCESS) != 0) {
      throw Failure(kCannotCreateOutput, name_, LastError());
    }
    mode = st.st_mode & 0777;
  }
  fresh_ = !place.exists;

  std::atomic<bool>* const no_unnamed_files = place.run_folder != nullptr ? &place.run_folder->no_unnamed_files : nullptr;
  int fd = -1;
  if (no_unnamed_files == nullptr || !no_unnamed_files->load(std::memory_order_relaxed)) {
    fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        throw Failure(kCannotCreateOutput, name_, LastError());
      }
      if (no_unnamed_files != nullptr) no_unnamed_files->store(true, std::memory_order_relaxed);
    }
  }
  if (fd < 0) {
    // The file system has no unnamed files: use a hidden name beside the
    // page, locked at once (RemoveLeftovers).
    for (int attempt = 0; fd < 0; ++attempt) {
      std::string temp = NewTemporaryName(target_);
      const auto create = [&] {
        fd = ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) ::flock(fd, LOCK_SH);
        return fd >= 0;
      };
      if (Hidden().Give(folder, temp, create)) {
        temporary_ = std::move(temp);
      } else if (errno != EEXIST || attempt == 100) {
        throw Failure(kCannotCreateOutput, name_, LastError());
      }
    }
  }
  run_ = run;
  owns_folder_ = place.own_folder.get() >= 0;
  folder_ = owns_folder_ ? place.own_folder.release() : folder;
  handle_ = fd;
  if (place.exists && ::fchown(fd, st.st_uid, st.st_gid) != 0) {
    // Only root may give the file away; others keep their own ownership.
  }
}

PageFile::~PageFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  if (!temporary_.empty()) Hidden().Take(static_cast<int>(folder_), temporary_, RemoveName);
  if (folder_ >= 0 && owns_folder_) ::close(static_cast<int>(folder_));
}

void PageFile::Write(const char* data, std::size_t size) {
  // A large page's blocks are set aside well ahead of its writes, in a few
  // large steps: the file system then finds room for many at once, not page
  // by page as they are written, which costs the writes a fifth more time.
  // Only a help: where it fails, the writes find their room themselves.
  constexpr std::uint64_t kFrom = 1 << 20, kLargestStep = 64 << 20;
  const std::uint64_t end = written_ + size;
  if (end > reserved_ && end >= kFrom) {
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
  const int folder = static_cast<int>(folder_);
  // The blocks set aside past the page's end are given back. Should that
  // fail, the page is still whole and of its size.
  if (reserved_ > written_ && reserved_ != UINT64_MAX && ::ftruncate(fd, static_cast<off_t>(written_)) != 0) {
  }
  if (temporary_.empty()) {
    // Where no page was there, the unnamed file takes the page's name
    // itself, before it is closed: nothing that came there since is
    // replaced (that goes the old page's way below), and the folder
    // changes once, not twice, which is what a run of many small files
    // waits for. A close that fails takes the page away again.
    if (fresh_ && LinkUnnamed(fd, folder, target_)) {
      handle_ = -1;
      if (::close(fd) != 0) {
        const Error error = LastError();
        ::unlinkat(folder, target_.c_str(), 0);
        throw Failure(kCannotWriteOutput, name_, error);
      }
      return;
    }
    // Else it is given a hidden name through its descriptor, so before it
    // is closed; locked first, so that another run never takes it for one
    // that a killed run left (RemoveLeftovers).
    ::flock(fd, LOCK_SH);
    for (int attempt = 0; temporary_.empty(); ++attempt) {
      std::string temp = NewTemporaryName(target_);
      if (Hidden().Give(folder, temp, [&] { return LinkUnnamed(fd, folder, temp); })) {
        temporary_ = std::move(temp);
      } else if (errno != EEXIST || attempt == 100) {
        throw Failure(kCannotCreateOutput, name_, LastError());
      }
    }
  }
  // Closed before it takes the page's name: a file system that tells a
  // failed write only at the close (NFS, a quota) would otherwise leave a
  // short page in place of the old one. The lock stays, with a second
  // descriptor of the file, until the file has the page's name.
  const Descriptor locked(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  handle_ = -1;
  if (::close(fd) != 0) throw Failure(kCannotWriteOutput, name_, LastError());
  if (::renameat(folder, temporary_.c_str(), folder, target_.c_str()) != 0) {
    throw Failure(kCannotCreateOutput, name_, LastError());
  }
  Hidden().Take(folder, temporary_);
  temporary_.clear();
  // What a run killed while it replaced this page left beside it; a run
  // lists each folder once.
  if (run_ != nullptr) {
    if (RunFolder* const run_folder = run_->FolderOf(std::string_view(name_).substr(0, DirectoryPartLength(name_)));
        run_folder != nullptr && run_folder->fd == folder) {
      std::call_once(run_folder->hidden_listed, [&] { run_folder->hidden = HiddenNamesIn(folder); });
      RemoveLeftovers(folder, run_folder->hidden, target_);
      return;
    }
  }
  RemoveLeftovers(folder, HiddenNamesIn(folder), target_);
}

void EndCleanlyOnSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal);
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
  try {
    std::thread([set] {
      int signal = 0;
      while (::sigwait(&set, &signal) != 0) {
      }
      Hidden().EndFor(signal);
    }).detach();
  } catch (const std::system_error&) {
    // No thread to wait for them (a process limit): they end the process
    // at once, and a later run takes away what it left.
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  }
}

StandardOutput::StandardOutput(const FileId& input) : handle_(STDOUT_FILENO) {
  // Where the process was started with it closed, the input may have taken
  // its number, open for reading only.
  const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) throw Failure(kCannotCreateOutput, kStandardOutput, Error{EBADF});
  struct stat st {};
  if (::fstat(STDOUT_FILENO, &st) != 0) throw Failure(kCannotCreateOutput, kStandardOutput, LastError());
  if (S_ISREG(st.st_mode) && FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)} == input) {
    throw Refusal(kStandardOutput, kOutputIsTheInput);
  }
}

void StandardOutput::Write(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(static_cast<int>(handle_), data, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      throw Failure(kCannotWriteOutput, kStandardOutput, LastError());
    }
    data += put;
    size -= static_cast<std::size_t>(put);
  }
}

}  // namespace marbrook::platform
