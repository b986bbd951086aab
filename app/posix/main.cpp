#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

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

// Every message goes to standard error, and to a box where there is a screen.
class CommandLineReporter : public Reporter {
 public:
  void Print(const std::string& text) override { std::fprintf(stderr, "marbrook: %s\n", text.c_str()); }
  void Show(const std::string& text) override {
    if (!HasDisplay()) return;
    // In a child: a display that cannot be reached makes Qt abort, and that
    // must not change how the run ends.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      if (const GuiModule* gui = LoadGuiModule()) gui->show_warning(text.c_str());
      ::_exit(0);
    }
    if (child > 0) ::waitpid(child, nullptr, 0);
  }
  void Progress(const std::string& line) override {
    if (!terminal_) return;
    // Back to the line's start, the new text, and the old one's rest erased.
    std::fprintf(stderr, "\r%s\x1b[K", line.c_str());
    std::fflush(stderr);
  }

 private:
  const bool terminal_ = ::isatty(STDERR_FILENO) == 1;
};

int ShowWindow() {
  if (!HasDisplay()) {
    std::fprintf(stderr, "marbrook: ウィンドウを表示する画面がありません.\n");
    return kFailed;
  }
  const GuiModule* gui = LoadGuiModule();
  return gui != nullptr ? gui->show_window() : kFailed;
}

int Main(const std::string& argument_text, const std::vector<std::string>& arguments) {
  if (argument_text.empty()) return ShowWindow();
  // A closed pipe on standard output is a failure to tell, not a signal to
  // die of. Not for the window: the programs its Help menu starts would
  // inherit it.
  std::signal(SIGPIPE, SIG_IGN);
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
  // Read before any Qt object sees them: Qt takes options such as "-style".
  const std::string argument_text = marbrook::ArgumentText(argc, argv);
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  return marbrook::Main(argument_text, arguments);
}
