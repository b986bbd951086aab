// The program as a desktop starts it and as a terminal does, with a display
// of its own (Xvfb): a box only where no standard stream is a terminal, no
// word of Qt's on standard error, and the system's reasons in the user's
// language.

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace marbrook {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ReadFile;
using test::TempDir;

// A program found on PATH, "" where there is none.
std::string Found(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// A virtual display for the test's own use, gone with it.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    const std::string xvfb = Found("Xvfb");
    if (xvfb.empty()) return;
    int number[2];
    if (::pipe(number) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(number[1], 3);
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execl(xvfb.c_str(), "Xvfb", "-displayfd", "3", "-screen", "0", "800x600x24", "-nolisten", "tcp",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(number[1]);
    char digits[16] = {};
    const ssize_t n = ::read(number[0], digits, sizeof digits - 1);
    ::close(number[0]);
    if (n > 0) name_ = ":" + std::string(digits, static_cast<std::size_t>(n) - (digits[n - 1] == '\n' ? 1 : 0));
  }
  ~VirtualDisplay() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":N", or "" where Xvfb is missing or did not start.
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// Which standard streams are a terminal (a pseudo-terminal of the test's).
struct Terminal {
  bool input = false, output = false, error = false;
};

struct Started {
  pid_t pid = -1;
  int terminal = -1;  // the pseudo-terminal's master, where there is one
  std::string err_file;
};

// Starts the program with `args` in `dir`, the environment's DISPLAY and
// WAYLAND_DISPLAY replaced by `env` (a value of "" unsets it), the streams
// that `terminal` names on a pseudo-terminal and the others on files or
// /dev/null.
Started Start(const std::vector<std::string>& args, const fs::path& dir, const std::map<std::string, std::string>& env,
              Terminal terminal, const std::string& err_file) {
  Started s;
  s.err_file = err_file;
  int master = -1, slave = -1;
  if ((terminal.input || terminal.output || terminal.error) && ::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    return s;
  }
  s.pid = ::fork();
  if (s.pid == 0) {
    // Only what the case gives: no display, boxes wanted, the C locale.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM",
                             "MARBROOK_NO_MESSAGE_BOXES", "LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"}) {
      ::unsetenv(name);
    }
    for (const auto& [name, value] : env) {
      if (!value.empty()) ::setenv(name.c_str(), value.c_str(), 1);
    }
    const int null = ::open("/dev/null", O_RDWR);
    const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(terminal.input ? slave : null, 0);
    ::dup2(terminal.output ? slave : null, 1);
    ::dup2(terminal.error ? slave : err, 2);
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    std::vector<char*> argv = {const_cast<char*>(MARBROOK_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (slave >= 0) ::close(slave);
  s.terminal = master;
  return s;
}

// What a pseudo-terminal's master has to read now.
std::string Drain(int master) {
  std::string text;
  const int flags = ::fcntl(master, F_GETFL);
  ::fcntl(master, F_SETFL, flags | O_NONBLOCK);
  char buffer[4096];
  for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

// Its exit status once it has ended, none while it runs after `limit`,
// which only a box that waits for a person makes it do.
std::optional<int> EndOf(const Started& s, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(s.pid, &status, WNOHANG) == s.pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(20ms);
  }
  return std::nullopt;
}

void Stop(const Started& s) {
  ::kill(s.pid, SIGKILL);
  ::waitpid(s.pid, nullptr, 0);
}

// Whether a window of that name shows on `display` within `limit`.
bool WindowShows(const std::string& display, const std::string& name, std::chrono::seconds limit) {
  const std::string xdotool = Found("xdotool");
  const std::string command = "DISPLAY=" + display + " " + xdotool + " search --name '^" + name + "$' >/dev/null 2>&1";
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (std::system(command.c_str()) == 0) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

constexpr char kMissing[] = "marbrook: missing.txt: 入力ファイルが存在しません: No such file or directory";

// Started from a terminal, a refusal is its line on standard error, and no
// box waits for a click, whichever stream is the terminal; started from the
// desktop, with no terminal, the box opens. MARBROOK_NO_MESSAGE_BOXES keeps
// it closed there too.
TEST(DesktopAndTerminal, ABoxOnlyWhereNoStreamIsATerminal) {
  ASSERT_FALSE(Found("xdotool").empty()) << "xdotool is missing: tools/setup installs it";
  const VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb is missing or did not start: tools/setup installs it";
  TempDir tmp;
  const std::string err = tmp / "stderr";
  struct {
    const char* what;
    Terminal terminal;
    std::map<std::string, std::string> env;
  } const cases[] = {
      {"standard input", {.input = true}, {}},
      {"standard output", {.output = true}, {}},
      {"standard error", {.error = true}, {}},
      {"all three", {true, true, true}, {}},
      {"no terminal, no boxes wanted", {}, {{"MARBROOK_NO_MESSAGE_BOXES", "1"}}},
  };
  for (const auto& c : cases) {
    std::map<std::string, std::string> env = c.env;
    env["DISPLAY"] = display.name();
    const Started s = Start({"missing.txt"}, tmp.path(), env, c.terminal, err);
    ASSERT_GT(s.pid, 0);
    const std::optional<int> status = EndOf(s, 20s);
    if (!status) Stop(s);
    EXPECT_EQ(status, 1) << c.what << ": a box waited";
    const std::string told = c.terminal.error ? Drain(s.terminal) : ReadFile(err);
    EXPECT_NE(told.find(kMissing), std::string::npos) << c.what << ": " << told;
    if (s.terminal >= 0) ::close(s.terminal);
  }
  // From the desktop: the box, over the same line.
  const Started s = Start({"missing.txt"}, tmp.path(), {{"DISPLAY", display.name()}}, {}, err);
  ASSERT_GT(s.pid, 0);
  EXPECT_TRUE(WindowShows(display.name(), "Marbrook", 30s)) << "no box from the desktop";
  EXPECT_EQ(EndOf(s, 0s), std::nullopt) << "it ended without waiting for the box";
  Stop(s);
  EXPECT_EQ(ReadFile(err), std::string(kMissing) + "\n");
}

// A display that does not answer is told as none is, status 2, and no word
// of Qt's reaches standard error: not from the window, nor from a
// command-line run whose box cannot be shown.
TEST(DesktopAndTerminal, ADisplayThatDoesNotAnswerIsToldCleanly) {
  TempDir tmp;
  const std::string err = tmp / "stderr";
  const std::string unreachable = tmp / "no-such-socket:0";
  struct {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    int status;
    std::string told;
  } const cases[] = {
      {{}, {{"DISPLAY", unreachable}}, 2, "marbrook: ウィンドウを表示する画面がありません.\n"},
      {{}, {{"DISPLAY", ""}}, 2, "marbrook: ウィンドウを表示する画面がありません.\n"},
      // Wayland first, where its plugin is not installed, then X11.
      {{}, {{"DISPLAY", unreachable}, {"WAYLAND_DISPLAY", "no-such-wayland"}, {"XDG_SESSION_TYPE", "wayland"}},
       2, "marbrook: ウィンドウを表示する画面がありません.\n"},
      {{"missing.txt"}, {{"DISPLAY", unreachable}}, 1, std::string(kMissing) + "\n"},
  };
  for (const auto& c : cases) {
    const Started s = Start(c.args, tmp.path(), c.env, {}, err);
    ASSERT_GT(s.pid, 0);
    const std::optional<int> status = EndOf(s, 30s);
    if (!status) Stop(s);
    EXPECT_EQ(status, c.status) << c.told;
    EXPECT_EQ(ReadFile(err), c.told);
  }
  EXPECT_EQ(test::Names(tmp.path()), (std::set<std::string>{"stderr"}));
}

// Under a Japanese locale the system's reason is glibc's Japanese one
// (libc-l10n), in UTF-8 as the rest of the line, whatever the locale's own
// character set; elsewhere it is English. The locale is generated into the
// build, so that the system's stay as they are.
TEST(DesktopAndTerminal, TheSystemsReasonsInTheUsersLanguage) {
  ASSERT_TRUE(fs::is_directory(MARBROOK_LOCALE_DIR "/ja_JP.UTF-8"))
      << MARBROOK_LOCALE_DIR "/ja_JP.UTF-8 is missing: the build generates it (localedef)";
  TempDir tmp;
  const std::string err = tmp / "stderr";
  struct {
    std::map<std::string, std::string> env;
    std::string told;
  } const cases[] = {
      {{{"LANG", "ja_JP.UTF-8"}}, "marbrook: missing.txt: 入力ファイルが存在しません: そのようなファイルやディレクトリはありません\n"},
      {{{"LC_ALL", "ja_JP.UTF-8"}}, "marbrook: missing.txt: 入力ファイルが存在しません: そのようなファイルやディレクトリはありません\n"},
      {{{"LANG", "C"}}, std::string(kMissing) + "\n"},
  };
  for (const auto& c : cases) {
    std::map<std::string, std::string> env = c.env;
    env["LOCPATH"] = MARBROOK_LOCALE_DIR;
    env["MARBROOK_NO_MESSAGE_BOXES"] = "1";
    const Started s = Start({"missing.txt"}, tmp.path(), env, {}, err);
    ASSERT_GT(s.pid, 0);
    EXPECT_EQ(EndOf(s, 30s), 1);
    EXPECT_EQ(ReadFile(err), c.told);
  }
}

}  // namespace
}  // namespace marbrook
