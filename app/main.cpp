#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "marbrook/build_info.h"
#include "startup.h"

namespace marbrook {
namespace {

// Qt aborts when it cannot reach the display it is told to use, so a run
// without one must not create the application object at all.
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
  explicit CommandLineReporter(const char* program) : program_(program) {}

  void Warn(const std::string& text) override {
    std::fprintf(stderr, "marbrook: %s\n", text.c_str());
    if (!HasDisplay()) return;
    // The user's arguments are not Qt's to read: give it the program name only.
    int argc = 1;
    char* argv[] = {const_cast<char*>(program_), nullptr};
    QApplication app(argc, argv);
    QMessageBox::warning(nullptr, QString::fromUtf8(build::kTitle), QString::fromUtf8(text.c_str()));
  }

 private:
  const char* program_;
};

int Main(const std::string& argument_text, const char* program) {
  if (argument_text.empty()) {
    std::fprintf(stderr, "marbrook: 変換するファイルを指定して下さい.\n");
    return kFailed;
  }
  CommandLineReporter reporter(program);
  return ConvertArgument(argument_text, reporter);
}

}  // namespace
}  // namespace marbrook

int main(int argc, char** argv) {
  // Read before any Qt object sees them: Qt takes options such as "-style".
  const std::string argument_text = marbrook::ArgumentText(argc, argv);
  return marbrook::Main(argument_text, argv[0]);
}
