/*
 * Starts a program in a child process with a chosen user, directory, environment and limits, and
 * gathers what it writes and how it ends. The Child constructor prepares argument and environment
 * arrays, forks and keeps the read ends of two pipes. Wait reads both pipes until they close or
 * the deadline passes, then reaps the process; the destructor kills and reaps one that Wait did
 * not. Temporary directories hold the shared program copy and the tests' files, and are deleted by
 * their owners' destructors.
 */
#include "process_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace marbrook::robustness {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

fs::path NewDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/marbrook-robust.XXXXXX";
  // mkdtemp writes the chosen name into pattern and creates the directory with mode 0700, so other
  // users can enter only after the permissions call.
  if (::mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp " + pattern);
  fs::permissions(pattern, fs::perms(0755));
  return pattern;
}

// Gives back the owner's permissions that a test took away, so that the
// directory can be removed also when we are not root.
void RemoveAll(const fs::path& path) {
  std::error_code ec;
  // A directory is opened only by the increment after its visit, so the permissions added in the
  // body come in time.
  for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // is_directory follows links; the second check keeps the change away from a link's target.
    if (it->is_directory(ec) && !it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path, ec);
}

struct ProgramCopy {
  ProgramCopy() : dir(NewDirectory()), path((dir / "marbrook").string()) {
    fs::copy_file(MARBROOK_PROGRAM, path);
    fs::permissions(path, fs::perms(0755));
  }
  ~ProgramCopy() { RemoveAll(dir); }
  fs::path dir;
  std::string path;
};

}  // namespace

std::string SetprivPath() {
  for (const char* p : {"/usr/bin/setpriv", "/bin/setpriv"}) {
    if (::access(p, X_OK) == 0) return p;
  }
  return {};
}

std::vector<std::string> AsUser(std::string_view user, std::string_view group) {
  const std::string setpriv = SetprivPath();
  if (setpriv.empty()) throw std::runtime_error("setpriv (util-linux) is needed to run as an unprivileged user");
  // The "--" ends setpriv's own options, so the arguments appended after it go to the program.
  return {setpriv, "--reuid=" + std::string(user), "--regid=" + std::string(group), "--clear-groups", "--"};
}

const std::string& Program() {
  // Copied at the first call and shared by later ones; the reference holds until static objects
  // are destroyed at exit.
  static const ProgramCopy copy;
  return copy.path;
}

ScratchDir::ScratchDir() : path_(NewDirectory()) {}
ScratchDir::~ScratchDir() { RemoveAll(path_); }

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing here brings out a failed open or a full disk, which the destructor would swallow.
  if (!file.flush()) throw std::runtime_error("cannot write " + path.string());
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The time limit runs from construction, not from the call to Wait.
Child::Child(const ChildRequest& request) : deadline_(std::chrono::steady_clock::now() + request.time_limit) {
  std::vector<std::string> argv;
  if (request.unprivileged && ::geteuid() == 0) argv = AsUser(request.user, request.group);
  argv.push_back(request.program.empty() ? Program() : request.program);
  argv.insert(argv.end(), request.args.begin(), request.args.end());
  std::vector<char*> c_argv;
  // These pointers lead into argv's strings, so argv must not change from here on.
  for (std::string& a : argv) c_argv.push_back(a.data());
  c_argv.push_back(nullptr);

  // Without a display the program must not try to open one.
  std::vector<char*> c_env;
  std::vector<std::string> environment = request.environment;
  const auto replaced = [&](std::string_view var) {
    for (const std::string& own : environment) {
      // The '=' is part of the comparison: "LANG=C" replaces "LANG=ja" but leaves "LANGUAGE=ja"
      // alone.
      if (var.substr(0, var.find('=') + 1) == own.substr(0, own.find('=') + 1)) return true;
    }
    return false;
  };
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view var = *e;
    if (!var.starts_with("DISPLAY=") && !var.starts_with("WAYLAND_DISPLAY=") && !replaced(var)) c_env.push_back(*e);
  }
  // Added past the display filter, so a DISPLAY set in the request does reach the child.
  for (std::string& own : environment) c_env.push_back(own.data());
  c_env.push_back(nullptr);

  const std::string directory = request.directory.string();
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) Fail("pipe");
  const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null < 0) Fail("open /dev/null");

  pid_ = ::fork();
  if (pid_ < 0) Fail("fork");
  if (pid_ == 0) {
    // Only async-signal-safe calls from here to exec.
    ::dup2(null, 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // Status 126 means the directory could not be entered, 127 that execve failed.
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    ::umask(request.umask);
    if (request.file_size_limit != RLIM_INFINITY) {
      const rlimit limit{request.file_size_limit, request.file_size_limit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      ::signal(SIGXFSZ, SIG_IGN);  // an ignored signal stays ignored across exec
    }
    if (request.process_limit != RLIM_INFINITY) {
      const rlimit limit{request.process_limit, request.process_limit};
      ::setrlimit(RLIMIT_NPROC, &limit);
    }
    ::execve(c_argv[0], c_argv.data(), c_env.data());
    ::_exit(127);
  }
  ::close(null);
  ::close(out[1]);
  ::close(err[1]);
  // With our write ends closed, a read returns 0 once no process holds the other end.
  out_ = out[0];
  err_ = err[0];
}

Child::~Child() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) ::close(out_);
  if (err_ >= 0) ::close(err_);
}

ChildResult Child::Wait() {
  ChildResult result;
  result.in_time = true;
  pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
  std::string* texts[2] = {&result.out, &result.err};
  int open = 2;
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.in_time = false;
      ::kill(pid_, SIGKILL);
      break;
    }
    // Both pipes are watched together, since a child blocked on one full pipe would never finish
    // the other.
    const int ready = ::poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) Fail("poll");
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        texts[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // poll skips a negative descriptor; out_ and err_ keep the real ones for the destructor to
        // close.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  rusage usage{};
  if (::wait4(pid_, &status, 0, &usage) != pid_) Fail("wait4");
  // Once reaped, the number may pass to another process, which the destructor must not kill.
  pid_ = -1;
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.peak_kib = usage.ru_maxrss;
  return result;
}

}  // namespace marbrook::robustness
