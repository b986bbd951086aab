#include <fcntl.h>
#include <libintl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/texts.h"
#include "gui_module.h"
#include "many.h"
#include "startup.h"

namespace marbrook {
namespace {

// Qt aborts when it cannot reach the display it is told to use, so a run
// without one must not load it at all.
bool HasDisplay() {
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  if (const char* platform = std::getenv("QT_QPA_PLATFORM")) {
    const std::string_view p = platform;
    if (p == "offscreen" || p == "minimal") return false;
  }
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// The messages of a run, one a line, as the log that a box names: in the
// user's own state folder ($XDG_STATE_HOME/marbrook, ~/.local/state/marbrook),
// replacing the last run's. Its name, or "" where it cannot be written.
std::string WriteLog(const std::vector<std::string>& messages) {
  std::string folder;
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state == '/') {
    folder = state;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
    folder = std::string(home) + "/.local/state";
  } else {
    return {};
  }
  std::error_code error;
  folder += "/marbrook";
  std::filesystem::create_directories(folder, error);
  const std::string log = folder + "/marbrook.log";
  const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return {};
  std::string text;
  for (const std::string& message : messages) text += message + "\n";
  bool written = true;
  for (std::size_t done = 0; written && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    written = n > 0 || (n < 0 && errno == EINTR);
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  return ::close(fd) == 0 && written ? log : std::string();
}

// A box is for a start from the desktop: a drop, "Open with", a launcher.
// Where any standard stream is a terminal, someone reads the line on
// standard error, and a box would hold a script or xargs until it is
// clicked. A test or a script sets MARBROOK_NO_MESSAGE_BOXES for none.
bool BoxesWanted() {
  if (std::getenv("MARBROOK_NO_MESSAGE_BOXES") != nullptr) return false;
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::isatty(fd) == 1) return false;
  }
  return HasDisplay();
}

// Every message goes to standard error, and to a box where one is wanted.
class CommandLineReporter : public Reporter {
 public:
  void Print(const std::string& text) override { std::fprintf(stderr, "marbrook: %s\n", text.c_str()); }
  void Show(const std::string& text) override {
    if (!ShowsBoxes()) return;
    // In a child: a display that cannot be reached makes Qt abort, and that
    // must not change how the run ends.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      // The box writes no page: the signals end it as any program.
      sigset_t all;
      sigfillset(&all);
      ::pthread_sigmask(SIG_UNBLOCK, &all, nullptr);
      if (const GuiModule* gui = LoadGuiModule()) gui->show_warning(text.c_str());
      ::_exit(0);
    }
    if (child > 0) ::waitpid(child, nullptr, 0);
  }
  bool ShowsBoxes() override { return boxes_; }
  std::string KeepAll(const std::vector<std::string>& messages) override {
    // Started from a desktop, standard error goes where its user never looks
    // (the session's journal) or nowhere.
    struct stat st {};
    if (::fstat(STDERR_FILENO, &st) == 0 && (terminal_ || S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode))) {
      return text::kAllOnStandardError;
    }
    const std::string log = WriteLog(messages);
    return log.empty() ? std::string() : text::kAllInLog + log;
  }
  void Progress(const std::string& line) override {
    if (!terminal_) return;
    // Back to the line's start, the new text, and the old one's rest erased.
    std::fprintf(stderr, "\r%s\x1b[K", line.c_str());
    std::fflush(stderr);
  }

 private:
  const bool terminal_ = ::isatty(STDERR_FILENO) == 1;
  const bool boxes_ = BoxesWanted();
};

int ShowWindow() {
  if (!HasDisplay()) {
    std::fprintf(stderr, "marbrook: %s\n", text::kNoDisplay);
    return kFailed;
  }
  const GuiModule* gui = LoadGuiModule();
  return gui != nullptr ? gui->show_window() : kFailed;
}

int Main(const std::string& argument_text, const std::vector<std::string>& arguments) {
  if (argument_text.empty()) return ShowWindow();
  // A closed pipe on standard output is a failure to tell, not a signal to
  // die of. Not for the window: the programs its Help menu starts would
  // inherit it, and the signals blocked below.
  std::signal(SIGPIPE, SIG_IGN);
  // Interrupted (Ctrl+C, kill, a closed terminal), a run takes away the page
  // it was putting in place before it ends.
  EndCleanlyOnSignals();
  if (const std::string information = InformationFor(argument_text); !information.empty()) {
    std::fputs(information.c_str(), stdout);
    return std::fflush(stdout) == 0 ? kConverted : kFailed;
  }
  CommandLineReporter reporter;
  return ConvertArguments(argument_text, arguments, reporter);
}

}  // namespace
}  // namespace marbrook

int main(int argc, char** argv) {
  // The system's reasons (strerror) in the user's language, as the window
  // gives them: glibc's translations (Debian's libc-l10n), in UTF-8 as every
  // other text here, whatever the locale's own character set. Nothing else
  // follows the locale.
  std::setlocale(LC_MESSAGES, "");
  ::bind_textdomain_codeset("libc", "UTF-8");
  // Read before any Qt object sees them: Qt takes options such as "-style".
  const std::string argument_text = marbrook::ArgumentText(argc, argv);
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  return marbrook::Main(argument_text, arguments);
}
