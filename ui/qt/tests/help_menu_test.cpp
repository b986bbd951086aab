/*
 * Runs the Help menu's commands on a real frmQuelm and checks where each one ends: the shell, a
 * message box, the About box or the window's own document viewer. The window takes its services
 * when it is built, so a test that puts a real layer in place of a recorded one sets it first and
 * then builds the window again. The last test leaves the window out and calls DesktopOpensDocument
 * against desktop entries of its own, with the process environment changed for that time and put
 * back after.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QAction>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "marbrook/build_info.h"
#include "qt/document_viewer.h"
#include "qt/frm_quelm.h"
#include "qt/shell.h"
#include "test_support.h"

namespace marbrook {
namespace {

using testing::AnswerNext;
using testing::ReadAll;
using testing::FakeDesktop;
using testing::WriteAll;

// Says that the document file was not found. It is compared character for character, down to the
// ASCII full stop at its end.
const QString kNoDocument = QStringLiteral("ドキュメントファイルが見つかりません.");

// Members go in reverse order, so the window is destroyed before the desktop whose services it
// points to.
class HelpMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test's body from running, so no test works in a folder
    // that could not be made.
    ASSERT_TRUE(dir_.isValid());
    window_ = std::make_unique<frmQuelm>(desktop_.Services());
  }
  // trigger() runs the command before it returns, so what the fakes recorded can be checked on the
  // next line.
  void Trigger(const char* entry) const { window_->findChild<QAction*>(QString::fromLatin1(entry))->trigger(); }

  QTemporaryDir dir_;
  FakeDesktop desktop_;
  std::unique_ptr<frmQuelm> window_;
};

// The document is the program's path with ".TXT" added: ".../marbrook" gives ".../marbrook.TXT".
// "lower" has just "lower.txt" beside it, which is another name on a file system that tells
// capitals apart.
TEST_F(HelpMenuTest, OpensTheDocumentOnlyWhenItCanBeRead) {
  ASSERT_TRUE(WriteAll(dir_.filePath(QStringLiteral("marbrook.TXT")), "help"));
  ASSERT_TRUE(WriteAll(dir_.filePath(QStringLiteral("lower.txt")), "help"));
  ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("folder.TXT")));
  struct Case {
    const char* program;
    const char* opened;  // nullptr: the warning instead
  };
  const Case cases[] = {
      {"marbrook", "marbrook.TXT"},
      {"missing", nullptr},
      {"lower", nullptr},   // ".TXT" in capitals
      {"folder", nullptr},  // there, but it cannot be read as a file
  };
  for (const Case& c : cases) {
    // Cleared for each case, or the counts below would include what earlier cases left.
    desktop_.boxes.shown.clear();
    desktop_.shell.opened.clear();
    // Asked at each command: the program may have been renamed since.
    desktop_.executable = dir_.filePath(QString::fromLatin1(c.program));
    Trigger("mnuDoc");
    if (c.opened != nullptr) {
      // Fatal, because the next line reads the first element.
      ASSERT_EQ(desktop_.shell.opened.size(), 1u) << c.program;
      EXPECT_EQ(desktop_.shell.opened[0], QUrl::fromLocalFile(dir_.filePath(QString::fromLatin1(c.opened))));
      EXPECT_TRUE(desktop_.boxes.shown.empty()) << c.program;
    } else {
      EXPECT_TRUE(desktop_.shell.opened.empty()) << c.program;
      EXPECT_EQ(desktop_.boxes.Texts(), QStringList{kNoDocument}) << c.program;
    }
  }
}

TEST_F(HelpMenuTest, OpensTheHomePage) {
  Trigger("mnuWeb");
  ASSERT_EQ(desktop_.shell.opened.size(), 1u);
  EXPECT_EQ(desktop_.shell.opened[0], QUrl(QString::fromUtf8(build::kHomePage)));
  // Two URLs made from the same malformed text would compare equal too, so validity is checked by
  // itself.
  EXPECT_TRUE(desktop_.shell.opened[0].isValid());
  EXPECT_TRUE(desktop_.boxes.shown.empty());
}

TEST_F(HelpMenuTest, ShowsTheAboutBoxWithTheWindowAndItsIcon) {
  Trigger("mnuAbout");
  ASSERT_EQ(desktop_.about.calls.size(), 1u);
  const testing::RecordingAbout::Call& call = desktop_.about.calls[0];
  EXPECT_EQ(call.owner, window_.get());
  // QtShellAbout splits this text at "#": the part before it becomes the title, the part after it
  // the first line.
  EXPECT_EQ(call.application_text, QStringLiteral("Marbrookのバージョン情報#Marbrook Ver.0.21"));
  EXPECT_EQ(call.other_text, QString::fromUtf8(build::kCopyright));
  EXPECT_FALSE(call.icon.isNull());
  // Equal cache keys mean that it is the window's icon itself, not another that looks the same.
  EXPECT_EQ(call.icon.cacheKey(), window_->windowIcon().cacheKey());
}

// The real box, read back: title, first line, other text and icon.
TEST_F(HelpMenuTest, TheAboutBoxShowsWhatItIsGiven) {
  QtShellAbout about;
  // Set before Services() is called again: the window of SetUp already holds the recording layer
  // and would go on using it.
  desktop_.about_layer = &about;
  window_ = std::make_unique<frmQuelm>(desktop_.Services());
  // The checks sit in a callback; without this flag the test would pass if the box never appeared.
  bool seen = false;
  AnswerNext<QMessageBox>([&](QMessageBox* box) {
    seen = true;
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Marbrookのバージョン情報"));
    EXPECT_EQ(box->text(), QStringLiteral("Marbrook Ver.0.21"));
    EXPECT_EQ(box->informativeText(), QString::fromUtf8(build::kCopyright));
    EXPECT_EQ(box->parentWidget(), window_.get());
    const QImage shown = box->iconPixmap().toImage();
    const QImage icon = window_->windowIcon().pixmap(QSize(32, 32)).toImage();
    EXPECT_FALSE(shown.isNull());
    // QImage counts images of different pixel formats as unequal, so both are brought to one
    // format first.
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32), icon.convertToFormat(QImage::Format_ARGB32));
    // Wide enough for the title beside a title bar's buttons, and for the
    // copyright on one line.
    const QFontMetrics metrics(box->font());
    // The box allows six line heights beside the title, e.g. 6 * 18 = 108 pixels for a line height
    // of 18; 100 is a plain lower bound for that.
    EXPECT_GE(box->width(), metrics.horizontalAdvance(box->windowTitle()) + 100);
    // The name Qt gives the label that holds a message box's informative text.
    const auto* other = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_NE(other, nullptr);
    // At 10000 pixels the text has no need to wrap, so that height is the unwrapped one. A wrapped
    // label would need more height at its present width.
    EXPECT_EQ(other->heightForWidth(other->width()), other->heightForWidth(10000)) << "the copyright wraps";
    // Closes the box, which lets Trigger return.
    box->button(QMessageBox::Ok)->click();
  });
  Trigger("mnuAbout");
  EXPECT_TRUE(seen);
}

// Where the desktop would hand the document back to this program, the
// program shows it itself, and converts nothing.
TEST_F(HelpMenuTest, ShowsTheDocumentInItsOwnViewerWhereTheDesktopWouldNot) {
  const QByteArray help = "マーブルック\n使い方\n";
  ASSERT_TRUE(WriteAll(dir_.filePath(QStringLiteral("marbrook.TXT")), help));
  desktop_.executable = dir_.filePath(QStringLiteral("marbrook"));
  // With this answer the window must not hand the file to the shell but show it itself.
  desktop_.desktop_opens_documents = false;
  window_->show();
  // The active window and the focus are checked further down, and both need a window that the
  // platform has really activated.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));

  Trigger("mnuDoc");
  auto* viewer = window_->findChild<DocumentViewer*>(QStringLiteral("docViewer"));
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_FALSE(viewer->isModal()) << "the window stays usable";
  const auto* text = viewer->findChild<QPlainTextEdit*>(QStringLiteral("docText"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->toPlainText(), QString::fromUtf8(help));
  EXPECT_TRUE(text->isReadOnly());
  EXPECT_TRUE(desktop_.shell.opened.empty());
  EXPECT_TRUE(desktop_.boxes.shown.empty());
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"marbrook.TXT"}) << "nothing converted";

  // Its close button, and Esc.
  const auto* buttons = viewer->findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  QPushButton* close = buttons->button(QDialogButtonBox::Close);
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->text(), QStringLiteral("閉じる"));
  close->click();
  EXPECT_FALSE(viewer->isVisible());
  // The platform hands activation back in its own time, so it is waited for before the next
  // command.
  ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == window_.get(); }));
  // `viewer` from the first command is used again below, so closing the viewer must hide it and
  // not delete it, and the second command must show the same object.
  Trigger("mnuDoc");
  ASSERT_TRUE(QTest::qWaitFor([viewer] { return QApplication::activeWindow() == viewer; }));
  // Sent to the widget with the focus inside the viewer, as a real key would be, so Esc has to
  // find its way from there to the dialog.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(viewer->isVisible());
  // Esc also closes the main window when that is the active one; here it may close the viewer
  // alone.
  EXPECT_TRUE(window_->isVisible());
}

// Alt+F, Esc, Alt+H, H (the viewer), Esc (closed): the focus is back in the
// box it was in, typing goes there, and Esc ends the program. A menu opened
// from the keyboard holds the focus while its command shows the viewer.
TEST_F(HelpMenuTest, TheFocusComesBackAfterTheViewerFromTheKeyboard) {
  ASSERT_TRUE(WriteAll(dir_.filePath(QStringLiteral("marbrook.TXT")), "help"));
  desktop_.executable = dir_.filePath(QStringLiteral("marbrook"));
  desktop_.desktop_opens_documents = false;
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  auto* box = window_->findChild<QLineEdit*>(QStringLiteral("txtOFname"));
  box->setFocus();
  // keyClick delivers to the widget it is given, so this picks the target as Qt does for real
  // keys: an open menu first, then the widget with the focus, then the active window.
  const auto key = [](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::activePopupWidget();
    if (target == nullptr) target = QApplication::focusWidget();
    if (target == nullptr) target = QApplication::activeWindow();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, k, modifiers);
  };
  key(Qt::Key_F, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; })) << "no File menu";
  // Closes the File menu again. Having had a menu open before must not make the window lose track
  // of the box that held the focus.
  key(Qt::Key_Escape);
  key(Qt::Key_H, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; })) << "no Help menu";
  // Goes to the open Help menu, where H chooses the document command.
  key(Qt::Key_H);
  // Looked up at each call, since the viewer does not exist until the command has run.
  const auto viewer = [this] { return window_->findChild<DocumentViewer*>(QStringLiteral("docViewer")); };
  ASSERT_TRUE(QTest::qWaitFor([&] { return viewer() != nullptr && QApplication::activeWindow() == viewer(); }));
  key(Qt::Key_Escape);
  EXPECT_FALSE(viewer()->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == window_.get(); }));
  EXPECT_EQ(QApplication::focusWidget(), box);
  key(Qt::Key_A);
  // The key went to whatever had the focus, and the box was empty before, so "a" alone shows that
  // typing reaches it.
  EXPECT_EQ(box->text(), QStringLiteral("a"));
  key(Qt::Key_Escape);
  EXPECT_FALSE(window_->isVisible()) << "Esc did not end the program";
}

// Sets environment variables for a while; a null value unsets one.
class Environment {
 public:
  void Set(const char* name, const std::optional<QByteArray>& value) {
    // The old value is saved at the first Set of a name only. A second Set of the same name, as of
    // PATH in a longer test, must not save the value that the first one put there. A variable that
    // was not set is saved as nullopt, apart from one that was set but empty.
    if (!saved_.count(name)) saved_[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    value ? qputenv(name, *value) : qunsetenv(name);
  }
  // Runs on a failed assertion's early return too. The environment belongs to the whole process,
  // so a value left behind would reach later tests.
  ~Environment() {
    for (const auto& [name, value] : saved_) value ? qputenv(name.c_str(), *value) : qunsetenv(name.c_str());
  }

 private:
  // Each name with its value from before the first Set; nullopt when it was not set.
  std::map<std::string, std::optional<QByteArray>> saved_;
};

// The desktop may name a program that then cannot start: a terminal editor
// such as vim.desktop where no terminal is installed makes xdg-open fail.
// Then the program's own viewer shows the document.
TEST_F(HelpMenuTest, ShowsTheDocumentItselfWhenTheDesktopsProgramCannotStart) {
  ASSERT_TRUE(WriteAll(dir_.filePath(QStringLiteral("marbrook.TXT")), "help"));
  desktop_.executable = dir_.filePath(QStringLiteral("marbrook"));
  const QString bin = dir_.filePath(QStringLiteral("bin"));
  const QString opened = dir_.filePath(QStringLiteral("opened"));
  ASSERT_TRUE(QDir().mkpath(bin));
  DesktopShellOpen shell;
  desktop_.shell_layer = &shell;
  Environment env;
  // With this folder as the whole PATH, the xdg-open found is the one written below, or none. The
  // scripts still run: they name /bin/sh in full and use commands built into the shell.
  env.Set("PATH", bin.toUtf8());

  struct Case {
    const char* what;
    const char* xdg_open;  // nullptr: there is none
    bool viewer;
  };
  // Each case takes its own way through OpenDocument. Exit code 4 is a normal exit with a code
  // other than 0; the killed script does not exit normally; with no xdg-open `failed` is called at
  // once. The last script writes its argument to "xdg-open.opened" beside itself and exits with 0,
  // so `failed` is not called.
  const Case cases[] = {
      {"xdg-open fails", "#!/bin/sh\nexit 4\n", true},
      {"xdg-open is killed", "#!/bin/sh\nkill -9 $$\n", true},
      {"no xdg-open", nullptr, true},
      {"xdg-open opens it", "#!/bin/sh\necho \"$1\" >\"$0.opened\"\n", false},
  };
  for (const Case& c : cases) {
    // A new window for each case, since a viewer left from an earlier one would satisfy or spoil
    // the checks below.
    window_ = std::make_unique<frmQuelm>(desktop_.Services());
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get())) << c.what;
    const QString xdg_open = bin + QStringLiteral("/xdg-open");
    // Without this the "no xdg-open" case would find the script of the case before it.
    QFile::remove(xdg_open);
    QFile::remove(xdg_open + QStringLiteral(".opened"));
    if (c.xdg_open != nullptr) {
      ASSERT_TRUE(WriteAll(xdg_open, c.xdg_open));
      // findExecutable passes over a file that may not be executed.
      ASSERT_TRUE(QFile::setPermissions(xdg_open, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    Trigger("mnuDoc");
    const auto viewer = [this] { return window_->findChild<DocumentViewer*>(QStringLiteral("docViewer")); };
    if (c.viewer) {
      // The failure is reported from the event loop once the process has ended, so the viewer may
      // come after Trigger has returned.
      EXPECT_TRUE(QTest::qWaitFor([&] { return viewer() != nullptr && viewer()->isVisible(); })) << c.what;
    } else {
      ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(xdg_open + QStringLiteral(".opened")); })) << c.what;
      EXPECT_EQ(ReadAll(xdg_open + QStringLiteral(".opened")).trimmed(),
                dir_.filePath(QStringLiteral("marbrook.TXT")).toUtf8());
      // That something does not happen cannot be waited for, so a late failure is given a fixed
      // time to show itself.
      QTest::qWait(200);  // its exit status has come
      EXPECT_EQ(viewer(), nullptr) << c.what;
    }
    EXPECT_TRUE(desktop_.boxes.shown.empty()) << c.what;
  }
}

// Through the desktop's own tools (xdg-mime), on a desktop of its own.
TEST(DesktopOpensDocumentTest, OnlyForAnotherProgramThatCanBeStarted) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto path = [&dir](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
  Environment env;
  // Both xdg-mime and QStandardPaths go by these four variables, so the machine's own defaults and
  // desktop entries have no part in the answer.
  env.Set("XDG_CONFIG_HOME", path("config").toUtf8());
  env.Set("XDG_CONFIG_DIRS", path("etc").toUtf8());
  env.Set("XDG_DATA_HOME", path("data").toUtf8());
  env.Set("XDG_DATA_DIRS", path("share").toUtf8());
  // xdg-mime picks a desktop's own tools by such variables; without them it takes its generic way,
  // which reads mimeapps.list.
  for (const char* desktop : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"}) {
    env.Set(desktop, std::nullopt);
  }
  ASSERT_TRUE(QDir().mkpath(path("config")) && QDir().mkpath(path("data/applications")) &&
              QDir().mkpath(path("lib/marbrook")) && QDir().mkpath(path("bin")) && QDir().mkpath(path("copy")));

  // This program, a link to it as installed, and a copy of it elsewhere.
  const QString self = path("lib/marbrook/marbrook");
  ASSERT_TRUE(WriteAll(self, "#!/bin/sh\n"));
  ASSERT_TRUE(QFile::setPermissions(self, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  // The link's canonical path is that of `self`, while the copy has another path but the same file
  // name. The two are refused by different halves of the final comparison, so both are needed.
  ASSERT_TRUE(QFile::link(self, path("bin/marbrook")));
  ASSERT_TRUE(QFile::copy(self, path("copy/marbrook")));
  const QString document = path("lib/marbrook/marbrook.TXT");
  ASSERT_TRUE(WriteAll(document, "help"));

  // Writes an entry where QStandardPaths looks for applications. The given lines come under
  // [Desktop Entry], the group whose keys are read.
  const auto entry = [&](const char* id, const QString& lines) {
    ASSERT_TRUE(WriteAll(path("data/applications/") + QString::fromLatin1(id),
                         ("[Desktop Entry]\nType=Application\nName=Viewer\n" + lines).toUtf8()));
  };
  entry("org.marbrook.Marbrook.desktop", QStringLiteral("Exec=marbrook %f\n"));
  entry("viewer.desktop", QStringLiteral("Exec=true %f\n"));
  entry("missing.desktop", QStringLiteral("Exec=/nonexistent/viewer %f\n"));
  // TryExec is taken before Exec, so its missing program refuses the entry although "true" could
  // be started.
  entry("tryexec.desktop", QStringLiteral("TryExec=nonexistent-viewer\nExec=true %f\n"));
  // The quotes test the unquoting of the first word. arg() fills in %1 and leaves %f as it stands.
  entry("link.desktop", QStringLiteral("Exec=\"%1\" %f\n").arg(path("bin/marbrook")));
  entry("copy.desktop", QStringLiteral("Exec=%1 %f\n").arg(path("copy/marbrook")));

  struct Case {
    const char* default_entry;  // nullptr: none
    bool opens;
  };
  const Case cases[] = {
      {"viewer.desktop", true},
      {"org.marbrook.Marbrook.desktop", false},  // the bare desktop's case
      {"missing.desktop", false},
      {"tryexec.desktop", false},
      {"link.desktop", false},
      {"copy.desktop", false},
      {"unknown.desktop", false},
      {nullptr, false},
  };
  for (const Case& c : cases) {
    // Written again for each case; each call starts xdg-mime anew, so the new default is seen at
    // once.
    const QByteArray list = c.default_entry == nullptr
                                ? QByteArray("[Default Applications]\n")
                                : QByteArray("[Default Applications]\ntext/plain=") + c.default_entry + "\n";
    ASSERT_TRUE(WriteAll(path("config/mimeapps.list"), list));
    EXPECT_EQ(DesktopOpensDocument(document, self), c.opens) << (c.default_entry ? c.default_entry : "none");
  }

  // Without xdg-open Qt cannot hand anything to the desktop.
  ASSERT_TRUE(WriteAll(path("config/mimeapps.list"), "[Default Applications]\ntext/plain=viewer.desktop\n"));
  // First shown to be true with this very setup, so that the false below can come from the changed
  // PATH alone.
  ASSERT_TRUE(DesktopOpensDocument(document, self)) << "xdg-utils is missing (tools/setup installs it)";
  // This folder holds just the link to the program, so the search for xdg-open finds nothing and
  // the answer is no before any entry is read.
  env.Set("PATH", path("bin").toUtf8());
  EXPECT_FALSE(DesktopOpensDocument(document, self));
}

}  // namespace
}  // namespace marbrook
