// measure RUNS [--fresh FILE | --before SHELL-COMMAND] COMMAND ARGS... [--- ...]...
// Runs each command RUNS times with its output to /dev/null, the commands
// taking turns (A B A B ...), so that a busy moment of a shared machine
// falls on all of them alike. Prints one line a command: the median wall
// time in seconds and the largest peak resident size in KiB.
// --fresh removes FILE before each run of its command, untimed: freeing the
// blocks of a large old file is the file system's work, not the command's.
// --before runs a shell command before each run, untimed (a folder's pages
// removed, say).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

struct Command {
  const char* fresh = nullptr;
  const char* before = nullptr;
  std::vector<char*> argv;  // null-terminated
  std::vector<double> seconds;
  long max_rss_kib = 0;
};

bool RunOnce(Command& c) {
  if (c.fresh != nullptr) {
    ::unlink(c.fresh);
    ::sync();
  }
  if (c.before != nullptr) {
    if (std::system(c.before) != 0) {
      std::fprintf(stderr, "measure: %s failed\n", c.before);
      return false;
    }
    ::sync();
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::execvp(c.argv[0], c.argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  c.seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  c.max_rss_kib = std::max(c.max_rss_kib, usage.ru_maxrss);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "measure: %s failed\n", c.argv[0]);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 2 ? std::atoi(argv[1]) : 0;
  std::vector<Command> commands;
  for (int i = 2; i < argc; ++i) {
    Command c;
    if (std::string_view(argv[i]) == "--fresh" && i + 1 < argc) {
      c.fresh = argv[i + 1];
      i += 2;
    } else if (std::string_view(argv[i]) == "--before" && i + 1 < argc) {
      c.before = argv[i + 1];
      i += 2;
    }
    for (; i < argc && std::string_view(argv[i]) != "---"; ++i) c.argv.push_back(argv[i]);
    if (c.argv.empty()) break;
    c.argv.push_back(nullptr);
    commands.push_back(std::move(c));
  }
  if (runs < 1 || commands.empty() || commands.back().argv.empty()) {
    std::fprintf(stderr, "usage: measure RUNS [--fresh FILE | --before SHELL-COMMAND] COMMAND ARGS... [--- ...]...\n");
    return 2;
  }
  for (int r = 0; r < runs; ++r) {
    for (Command& c : commands) {
      if (!RunOnce(c)) return 1;
    }
  }
  for (Command& c : commands) {
    std::sort(c.seconds.begin(), c.seconds.end());
    std::printf("%.4f %ld\n", c.seconds[c.seconds.size() / 2], c.max_rss_kib);
  }
  return 0;
}
