// Built into the loadable module only.
#include "gui_module.h"

#include <QApplication>
#include <QMessageBox>

#include "marbrook/build_info.h"
#include "qt/frm_quelm.h"
#include "qt/translation.h"

namespace {

// Qt reads its own options from the arguments; it gets the program name only.
int g_argc = 1;
char g_program[] = "marbrook";
char* g_argv[] = {g_program, nullptr};

QApplication& Application() {
  // Before any window: Wayland desktops match the window to its desktop entry
  // and icon by this name.
  QGuiApplication::setDesktopFileName(QString::fromUtf8(marbrook::build::kAppId));
  static QApplication* app = [] {
    if (QApplication::instance() != nullptr) return static_cast<QApplication*>(QApplication::instance());
    auto* created = new QApplication(g_argc, g_argv);
    // Qt's own buttons and dialogs speak Japanese too.
    marbrook::InstallJapaneseTranslation();
    return created;
  }();
  return *app;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void marbrook_show_warning(const char* text) {
  Application();
  QMessageBox::warning(nullptr, QString::fromUtf8(marbrook::build::kTitle), QString::fromUtf8(text));
}

extern "C" __attribute__((visibility("default"))) int marbrook_show_window() {
  QApplication& app = Application();
  marbrook::frmQuelm window(marbrook::DesktopWindowServices());
  window.show();
  return app.exec();
}
