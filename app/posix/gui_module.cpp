// Built into the loadable module only.
#include "gui_module.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <utility>

#include <QApplication>
#include <QMessageBox>
#include <QStringList>

#include "common/texts.h"
#include "marbrook/build_info.h"
#include "qt/frm_quelm.h"
#include "qt/translation.h"

namespace {

// Qt reads its own options from the arguments; it gets the program name only.
int g_argc = 1;
char g_program[] = "marbrook";
char* g_argv[] = {g_program, nullptr};

// What becomes of Qt's own messages on standard error.
enum class QtMessages {
  kNone,    // a box of the command line: its run's one line is the report
  kWindow,  // the window: Qt's, but for what it said while it looked for its display
};
QtMessages g_qt_messages = QtMessages::kWindow;
// While QApplication looks for its display: what Qt says, held until it is
// known whether it found one.
bool g_starting = false;
QStringList g_held;

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // A display that does not answer: Qt would abort, with advice to
  // reinstall. The clean message instead, as for no display at all; a box
  // of the command line goes without a word, its line already written.
  if (type == QtFatalMsg && g_starting) {
    if (g_qt_messages == QtMessages::kWindow) std::fprintf(stderr, "marbrook: %s\n", marbrook::text::kNoDisplay);
    std::fflush(stderr);
    ::_exit(2);
  }
  if (g_qt_messages == QtMessages::kNone) return;
  // Where the desktop's own plugin (Wayland) is not installed, Qt says so on
  // every start and takes the next one (X11): nothing the user must act on.
  if (context.category != nullptr && std::strcmp(context.category, "qt.qpa.plugin") == 0 && type != QtFatalMsg) {
    return;
  }
  const QString text = qFormatLogMessage(type, context, message);
  if (g_starting) {
    g_held << text;
    return;
  }
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  if (type == QtFatalMsg) std::abort();
}

QApplication& Application() {
  // Before any window: Wayland desktops match the window to its desktop entry
  // and icon by this name.
  QGuiApplication::setDesktopFileName(QString::fromUtf8(marbrook::build::kAppId));
  static QApplication* app = [] {
    if (QApplication::instance() != nullptr) return static_cast<QApplication*>(QApplication::instance());
    qInstallMessageHandler(OnQtMessage);
    g_starting = true;
    auto* created = new QApplication(g_argc, g_argv);
    g_starting = false;
    for (const QString& held : std::exchange(g_held, {})) std::fprintf(stderr, "%s\n", held.toLocal8Bit().constData());
    // Qt's own buttons and dialogs speak Japanese too.
    marbrook::InstallJapaneseTranslation();
    return created;
  }();
  return *app;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void marbrook_show_warning(const char* text) {
  g_qt_messages = QtMessages::kNone;
  Application();
  // Plain text: a file's name is no markup.
  QMessageBox box(QMessageBox::Warning, QString::fromUtf8(marbrook::build::kTitle), QString::fromUtf8(text),
                  QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

extern "C" __attribute__((visibility("default"))) int marbrook_show_window() {
  QApplication& app = Application();
  marbrook::frmQuelm window(marbrook::DesktopWindowServices());
  window.show();
  return app.exec();
}
