#pragma once

// A name walked component by component as the system resolves it, each
// symbolic link on the way checked before it is followed, on POSIX systems:
// the page's way, a folder's and the input's.

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform.h"

namespace marbrook::platform {

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor();
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

inline bool SameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The system's own rules for a sticky folder that anyone may write to, such
// as /tmp (fs.protected_symlinks, fs.protected_regular), kept whatever their
// setting: there only the user's own entries and the folder owner's are
// trusted. Anyone else's link may have been put there to lead the page onto
// a file of the user's, or the input onto a file that only the user may
// read; anyone else's file, to be given the page and keep its planter's
// hold on it.
bool MayTrust(const struct stat& entry, const struct stat& folder);

// Whether `base`, the last component of a name, is a name in its folder:
// "", "." and ".." are the folders themselves.
inline bool IsEntryName(std::string_view base) { return !base.empty() && base != "." && base != ".."; }

// The components of `path` in reverse, the next one last; "" and "." are
// none.
void PushComponents(std::string_view path, std::vector<std::string>& stack);

bool ReadLink(const std::string& path, std::size_t size_hint, std::string& target);

// The end of a name as the system resolves it: the folder that holds the
// file, named without links, and the file's name there, never a link but
// where `by_the_system`.
struct Walked {
  std::string folder;
  struct stat folder_stat {};
  std::string name;
  bool exists = false;
  struct stat file_stat {};  // the existing file's
  // The name ends in a link of /proc's, which leads to an open file, not to
  // a name to walk on (a pipe's "pipe:[1234]"): only the system follows it.
  bool by_the_system = false;
  std::string Path() const { return folder == "/" ? "/" + name : folder + "/" + name; }
};

// Where a walk has come: the folder, named without links, and the links
// followed on the way.
struct Position {
  std::string here;
  struct stat here_stat {};
  int links = 0;
};

bool Enter(Position& at, std::string folder);

// What a walk leads to, and so what its last component may be.
enum class WalkTo {
  kFolder,  // each component leads to a folder
  kPage,    // a file, or no entry yet: a new page
  kInput,   // anything there but a folder
};

// Walks the components `rest` (the next one last) on from `at`, as the
// system would, and checks each link on the way by the rule above. To a
// folder: each leads to one, and `at` is where the last does. Otherwise the
// last is the file's name, and `walked` tells where it is. False with a
// refusal's reason, or with the system's error.
bool WalkOn(Position& at, std::vector<std::string>& rest, WalkTo to, Walked& walked, std::string& refusal,
            Error& error);

// Walks `name` component by component from the root or the current folder.
bool Walk(const std::string& name, WalkTo to, Walked& walked, std::string& refusal, Error& error);

}  // namespace marbrook::platform
