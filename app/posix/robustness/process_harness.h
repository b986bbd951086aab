#pragma once

// Runs the built program as a child process, as a user would, and lays out
// the files it works on.

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace marbrook::robustness {

namespace fs = std::filesystem;

// The program, copied where any user may run it: the build tree may sit in a
// directory that an unprivileged child cannot enter.
const std::string& Program();

// A fresh directory that anyone may enter, removed with all it holds, also
// where a test took away the write permission.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const fs::path& path() const { return path_; }
  std::string operator/(std::string_view name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

void WriteFile(const fs::path& path, std::string_view bytes);
std::string ReadFile(const fs::path& path);

// setpriv (util-linux), "" where it is missing; and the start of a command
// line that runs the rest as `user` and `group` (names or numbers), which
// only root may.
std::string SetprivPath();
std::vector<std::string> AsUser(std::string_view user = "nobody", std::string_view group = "nogroup");

struct ChildRequest {
  std::vector<std::string> args;  // after the program's own name
  std::string program = {};       // another than marbrook, by its full name
  fs::path directory;             // the child's working directory
  // Run as an ordinary user: "nobody" under setpriv when we are root (root
  // ignores file permissions), else as ourselves.
  bool unprivileged = false;
  // Who that is, where root runs it: "nobody", or another user by number.
  std::string user = "nobody", group = "nogroup";
  // The umask the child starts with.
  mode_t umask = 022;
  // With SIGXFSZ ignored, a write past this size fails as on a full disk.
  rlim_t file_size_limit = RLIM_INFINITY;
  // The processes and threads the child's user may have, itself included.
  rlim_t process_limit = RLIM_INFINITY;
  // Variables set for the child, "NAME=value", in place of ours.
  std::vector<std::string> environment = {};
  std::chrono::seconds time_limit{30};
};

struct ChildResult {
  bool in_time = false;  // false: it ran past its time limit and was killed
  int exit_status = -1;  // when it exited
  int signal = 0;        // when a signal ended it
  std::string out, err;
  long peak_kib = 0;     // the child's peak resident memory
};

// A running child, with no display, its standard input empty.
class Child {
 public:
  explicit Child(const ChildRequest& request);
  ~Child();  // kills a child that still runs
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  // Collects the output until the child ends, killing it at the time limit.
  ChildResult Wait();

 private:
  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
  std::chrono::steady_clock::time_point deadline_;
};

inline ChildResult RunChild(const ChildRequest& request) { return Child(request).Wait(); }

}  // namespace marbrook::robustness
