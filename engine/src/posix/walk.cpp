// A name walked as the system resolves it, each link checked on the way, on
// POSIX systems.
#include "walk.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "failure.h"

namespace marbrook::platform {
namespace {

// Nothing but a file gets a page: a device would take it in, and a FIFO
// without a reader would keep the conversion waiting for ever.
std::string_view NotAFile(mode_t mode) {
  if (S_ISCHR(mode) || S_ISBLK(mode)) return kIsADevice;
  if (S_ISFIFO(mode)) return kIsAFifo;
  if (S_ISSOCK(mode)) return kIsASocket;
  return {};
}

// Whether `folder` is in /proc, whose links to a process's open files name
// no path ("pipe:[1234]") and are followed by the system alone.
bool InProc(const struct stat& folder) {
  static const dev_t proc = [] {
    struct stat st {};
    return ::stat("/proc/self", &st) == 0 ? st.st_dev : dev_t{0};
  }();
  return proc != 0 && folder.st_dev == proc;
}

// Linux's limit on the links followed in one name.
constexpr int kMostLinks = 40;

}  // namespace

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

bool MayTrust(const struct stat& entry, const struct stat& folder) {
  constexpr mode_t kShared = S_ISVTX | S_IWOTH;
  return (folder.st_mode & kShared) != kShared || entry.st_uid == ::geteuid() || entry.st_uid == folder.st_uid;
}

void PushComponents(std::string_view path, std::vector<std::string>& stack) {
  std::size_t end = path.size();
  while (end > 0) {
    const std::size_t slash = path.rfind('/', end - 1);
    const std::size_t begin = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string_view part = path.substr(begin, end - begin);
    if (!part.empty() && part != ".") stack.emplace_back(part);
    if (slash == std::string_view::npos) break;
    end = slash;
  }
}

bool ReadLink(const std::string& path, std::size_t size_hint, std::string& target) {
  target.assign(std::max<std::size_t>(size_hint, 255) + 1, '\0');
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      return true;
    }
    target.resize(target.size() * 2);
  }
}

bool Enter(Position& at, std::string folder) {
  at.here = std::move(folder);
  return ::stat(at.here.c_str(), &at.here_stat) == 0;
}

bool WalkOn(Position& at, std::vector<std::string>& rest, WalkTo to, Walked& walked, std::string& refusal,
            Error& error) {
  const auto fail = [&](int number) {
    error = static_cast<Error>(number);
    return false;
  };
  const bool to_a_folder = to == WalkTo::kFolder;
  while (!rest.empty()) {
    const std::string part = std::move(rest.back());
    rest.pop_back();
    std::string path = at.here == "/" ? "/" + part : at.here + "/" + part;
    // The file's own name is told as it was given, any other as reached.
    const bool is_the_name = !to_a_folder && at.links == 0 && rest.empty();
    const std::string shown = path.starts_with("./") ? path.substr(2) : path;
    if (part == "..") {
      // Out of a folder whose name holds no link.
      if (!Enter(at, std::move(path))) return fail(errno);
      continue;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT || !rest.empty() || to != WalkTo::kPage) return fail(errno);
      walked = {at.here, at.here_stat, part, false, {}};
      return true;
    }
    if (S_ISLNK(st.st_mode)) {
      if (!MayTrust(st, at.here_stat)) {
        refusal = is_the_name ? std::string(kIsOthersLink) : About(shown, kIsOthersLink);
        return false;
      }
      if (to == WalkTo::kInput && rest.empty() && InProc(at.here_stat)) {
        walked = {at.here, at.here_stat, part, true, st, true};
        return true;
      }
      if (++at.links > kMostLinks) return fail(ELOOP);
      std::string target;
      if (!ReadLink(path, static_cast<std::size_t>(st.st_size), target)) return fail(errno);
      if (target.starts_with("/") && !Enter(at, "/")) return fail(errno);
      PushComponents(target, rest);
      continue;
    }
    if (!rest.empty() || to_a_folder) {
      if (!S_ISDIR(st.st_mode)) return fail(ENOTDIR);
      at.here = std::move(path);
      at.here_stat = st;
      continue;
    }
    if (S_ISDIR(st.st_mode)) return fail(EISDIR);
    if (to == WalkTo::kPage) {
      std::string_view what = NotAFile(st.st_mode);
      if (what.empty() && !MayTrust(st, at.here_stat)) what = kIsOthersFile;
      if (!what.empty()) {
        refusal = is_the_name ? std::string(what) : About(shown, what);
        return false;
      }
    }
    walked = {at.here, at.here_stat, part, true, st};
    return true;
  }
  if (to_a_folder) return true;
  // The name ends in a folder: "/", "dir/..".
  return fail(EISDIR);
}

bool Walk(const std::string& name, WalkTo to, Walked& walked, std::string& refusal, Error& error) {
  if (name.empty()) {
    error = ENOENT;
    return false;
  }
  Position at;
  if (!Enter(at, name.front() == '/' ? "/" : ".")) {
    error = static_cast<Error>(errno);
    return false;
  }
  std::vector<std::string> rest;
  PushComponents(name, rest);
  // "memo.txt/" and "memo.txt/." name a folder, as the system reads them.
  if (to != WalkTo::kFolder && (name.ends_with('/') || name.ends_with("/.") || name == ".")) {
    if (!WalkOn(at, rest, WalkTo::kFolder, walked, refusal, error)) return false;
    error = EISDIR;
    return false;
  }
  return WalkOn(at, rest, to, walked, refusal, error);
}

}  // namespace marbrook::platform
