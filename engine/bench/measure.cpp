// measure [--fresh FILE] RUNS COMMAND ARGS...
// Runs the command RUNS times with its output to /dev/null and prints the
// median wall time in seconds and the largest peak resident size in KiB.
// --fresh removes FILE before each run, untimed: freeing the blocks of a
// large old file is the file system's work, not the command's.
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

int main(int argc, char** argv) {
  const char* fresh = nullptr;
  if (argc > 2 && std::string_view(argv[1]) == "--fresh") {
    fresh = argv[2];
    argc -= 2;
    argv += 2;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: measure [--fresh FILE] RUNS COMMAND ARGS...\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  std::vector<double> seconds;
  long max_rss_kib = 0;
  for (int i = 0; i < runs; ++i) {
    if (fresh != nullptr) {
      ::unlink(fresh);
      ::sync();
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::execvp(argv[2], argv + 2);
      ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    max_rss_kib = std::max(max_rss_kib, usage.ru_maxrss);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "measure: %s failed\n", argv[2]);
      return 1;
    }
  }
  std::sort(seconds.begin(), seconds.end());
  std::printf("%.4f %ld\n", seconds[seconds.size() / 2], max_rss_kib);
  return 0;
}
