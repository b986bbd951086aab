/*
 * Drives the Qt window as a user would and checks what it shows and writes. The fixture gives each
 * window test a fresh window, a temporary directory and a fake desktop whose boxes are recorded
 * instead of shown. A test fills the text boxes, sends a click or a key, then reads the recorded
 * boxes, the widgets and the files on disk. Keyboard focus needs an active window, so tests that
 * depend on it call Show first. The first two tests check the layout arithmetic without a window,
 * and the last one drives real message boxes.
 */
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "frm_quelm.h"
#include "message_boxes.h"
#include "test_support.h"
#include "twips.h"

// GoogleTest finds this by argument-dependent lookup, so it stands in QRect's own namespace, the
// global one. Without it a failed geometry comparison would print the rectangle's raw bytes.
inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}

namespace marbrook {
namespace {

using testing::AnswerNext;
using testing::ReadAll;
using testing::RecordingBoxes;
using testing::WriteAll;

// The expected texts are spelled out here, so a changed wording in the program fails a test.
const QString kEmptyName = QStringLiteral("ファイル名を指定して下さい.");
const QString kSameName = QStringLiteral("ファイル名が同じです.");
const QString kNoInput = QStringLiteral("入力ファイルが存在しません.");
// The recorded text keeps its "\r\n"; turning it into "\n" is left to the real boxes, which
// MessageBoxesTest checks.
const QString kQuestion = QStringLiteral("HTMLファイルに変換します.\r\nよろしいですか?");
const QString kDone = QStringLiteral("HTMLファイルの変換が終了しました.");

class WindowTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running. The window is created but not yet
  // shown.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    window_ = std::make_unique<frmQuelm>(desktop_.Services());
  }

  // Waits for activation because until then no widget of the window holds the application's focus.
  void Show() {
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }

  QLineEdit* Box(const char* name) const { return Find<QLineEdit>(name); }
  QPushButton* Button(const char* name) const { return Find<QPushButton>(name); }
  // Searches all descendants of the window by type and object name. A miss fails the test and
  // prints the name, but EXPECT does not leave the function, so the null pointer is still
  // returned.
  template <class T>
  T* Find(const char* name) const {
    T* child = window_->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
  }

  // Only builds a name inside the temporary directory; the file need not exist.
  QString Path(const QString& name) const { return dir_.filePath(name); }

  // Without a title argument the title box is emptied, so nothing is left over from an earlier
  // round.
  void Fill(const QString& input, const QString& output, const QString& title = {}) {
    Box("txtIFname")->setText(input);
    Box("txtOFname")->setText(output);
    Box("txtTitle")->setText(title);
  }

  QTemporaryDir dir_;
  testing::FakeDesktop desktop_;
  // A reference into desktop_: an answer set here is the one the window gets, and its boxes are
  // recorded here.
  RecordingBoxes& boxes_ = desktop_.boxes;
  // Declared last and so destroyed first, while the desktop whose services it was given still
  // exists.
  std::unique_ptr<frmQuelm> window_;
};

TEST(TwipsTest, ConvertsAtTheLogicalDpi) {
  struct Case {
    int twips;
    double dpi;
    int pixels;
  };
  // An inch has 1440 twips, so pixels are twips * dpi / 1440. 375 at 120 DPI is 31.25 and gives
  // 31; 5895 at 144 DPI is 589.5 and gives 590, where cutting off the fraction would give 589.
  const Case cases[] = {
      {15, 96, 1}, {5895, 96, 393}, {2415, 96, 161},  // 15 twips to a pixel at 96 DPI
      {1440, 120, 120}, {375, 120, 31}, {5895, 144, 590},  // 31.25 and 589.5 rounded
  };
  for (const Case& c : cases) EXPECT_EQ(TwipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " at " << c.dpi;
}

// The space is rounded to a whole number, then halved with the fraction dropped. -100.6 becomes
// -101 and then -50; rounding down would give -51.
TEST(CentringTest, HalvesTheFreeSpaceTowardZero) {
  const std::pair<double, int> cases[] = {
      {301, 150}, {-101, -50}, {300, 150}, {1, 0}, {-1, 0}, {0, 0},
      {300.6, 150},  // rounded to 301 first
      {-100.6, -50},
  };
  for (const auto& [free, offset] : cases) EXPECT_EQ(CentredOffset(free), offset) << free;
}

TEST_F(WindowTest, PlacesEveryControlInTwips) {
  // The numbers below are pixels of 15 twips each, which holds at 96 DPI alone, so at another DPI
  // the test is skipped instead of failing.
  if (window_->logicalDpiX() != 96 || window_->logicalDpiY() != 96) GTEST_SKIP() << "laid out for 96 DPI";
  Show();
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Marbrook for Windows9x"));
  EXPECT_EQ(window_->objectName(), QStringLiteral("frmQuelm"));

  // 5895 x 2415 twips below the menu bar.
  const QWidget* client = Box("txtIFname")->parentWidget();
  EXPECT_EQ(client->size(), QSize(393, 161));
  // height() leaves out the window frame. The sum therefore proves that nothing but the menu bar
  // and the client area takes up height.
  EXPECT_EQ(window_->height(), Find<QWidget>("menuBar")->height() + 161);
  EXPECT_EQ(window_->minimumSize(), window_->maximumSize()) << "the user must not resize it";

  // Both button columns end at the same right edge: 328 + 57 and 312 + 73 are 385, which leaves 8
  // of the 393 pixels as a margin.
  const std::pair<const char*, QRect> places[] = {
      {"txtIFname", {96, 8, 225, 25}},   {"cmdIBrows", {328, 8, 57, 25}},   {"txtOFname", {96, 48, 225, 25}},
      {"cmdOBrows", {328, 48, 57, 25}},  {"txtTitle", {96, 88, 225, 25}},   {"cmdOK", {224, 128, 73, 25}},
      {"cmdCancel", {312, 128, 73, 25}},
  };
  for (const auto& [name, place] : places) EXPECT_EQ(Find<QWidget>(name)->geometry(), place) << name;
  // Labels keep their top-left corner and size themselves to their captions.
  const std::pair<const char*, QPoint> labels[] = {{"lblIFname", {8, 16}}, {"lblOFname", {8, 56}}, {"Label1", {8, 96}}};
  for (const auto& [name, corner] : labels) {
    QLabel* label = Find<QLabel>(name);
    EXPECT_EQ(label->pos(), corner) << name;
    // A caption's size depends on the font at hand, so it is compared with the size hint and not
    // with fixed numbers.
    EXPECT_EQ(label->size(), label->sizeHint()) << name;
  }
}

TEST_F(WindowTest, HasADialogFrameAndItsIcon) {
  const Qt::WindowFlags flags = window_->windowFlags();
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);

  // Both sizes must be in the icon itself; one scaled from the other would not be listed.
  const QList<QSize> sizes = window_->windowIcon().availableSizes();
  for (const int size : {16, 32}) EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
}

TEST_F(WindowTest, ComesUpCentredWithTheFocusInTheInputBox) {
  Show();
  EXPECT_EQ(QApplication::focusWidget(), Box("txtIFname"));
  // Centring goes by the whole screen, without regard to a task bar, and by the frame, not the
  // client area. A frame 393 wide on a screen 800 wide starts at 407 / 2 = 203.
  const QRect screen = window_->screen()->geometry();
  const QRect frame = window_->frameGeometry();
  EXPECT_EQ(frame.left() - screen.left(), (screen.width() - frame.width()) / 2);
  EXPECT_EQ(frame.top() - screen.top(), (screen.height() - frame.height()) / 2);
}

TEST_F(WindowTest, TabMovesThroughBoxesAndButtonsInOrder) {
  Show();
  QStringList order;
  QWidget* at = Box("txtIFname");
  // Each name is noted before its Tab is sent. Seven rounds thus record seven names, and the
  // seventh Tab, sent from cmdCancel, must lead back to the first box.
  for (int i = 0; i < 7; ++i) {
    order << at->objectName();
    QTest::keyClick(at, Qt::Key_Tab);
    at = QApplication::focusWidget();
    ASSERT_NE(at, nullptr);
  }
  EXPECT_EQ(order, QStringList({"txtIFname", "cmdIBrows", "txtOFname", "cmdOBrows", "txtTitle", "cmdOK", "cmdCancel"}));
  EXPECT_EQ(at, Box("txtIFname")) << "Tab goes round";
}

TEST_F(WindowTest, LabelAccessKeysMoveTheFocusToTheirBoxes) {
  Show();
  const std::pair<Qt::Key, const char*> keys[] = {
      {Qt::Key_O, "txtOFname"}, {Qt::Key_T, "txtTitle"}, {Qt::Key_I, "txtIFname"}};
  for (const auto& [key, box] : keys) {
    // Starts each round outside the text boxes, so the key itself must have moved the focus.
    Button("cmdCancel")->setFocus();
    QTest::keyClick(window_.get(), key, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), Box(box)) << box;
  }
  // With empty file names a run of the convert command would have left a warning here.
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(WindowTest, AltFAndAltHOpenTheMenus) {
  Show();
  for (const auto& [key, menu] : {std::pair{Qt::Key_F, "mnuFile"}, std::pair{Qt::Key_H, "mnuHelp"}}) {
    QTest::keyClick(window_.get(), key, Qt::AltModifier);
    QMenu* popup = Find<QMenu>(menu);
    // The menu may open a little after the key, hence the wait of up to a second. It is closed
    // again because an open popup takes the keys meant for the window.
    EXPECT_TRUE(QTest::qWaitFor([popup] { return popup->isVisible(); }, 1000)) << menu;
    popup->close();
  }
}

TEST_F(WindowTest, MenusHoldTheirEntries) {
  // Joins each entry's object name and caption in menu order. A separator has no caption, so it
  // appears as "mnuSep=".
  const auto captions = [this](const char* menu) {
    QStringList entries;
    for (const QAction* a : Find<QMenu>(menu)->actions()) entries << a->objectName() + QLatin1Char('=') + a->text();
    return entries;
  };
  EXPECT_EQ(captions("mnuFile"), QStringList({"mnuIBrows=入力ファイル名(&I)...", "mnuOBrows=出力ファイル名(&O)...",
                                              "mnuSep=", "mnuExit=終了(&X)"}));
  EXPECT_EQ(captions("mnuHelp"),
            QStringList({"mnuDoc=ヘルプ(&H)", "mnuWeb=ホームページ(&P)", "mnuAbout=バージョン情報(&A)..."}));
  EXPECT_EQ(Find<QMenu>("mnuFile")->title(), QStringLiteral("ファイル(&F)"));
  EXPECT_EQ(Find<QMenu>("mnuHelp")->title(), QStringLiteral("ヘルプ(&H)"));
}

// The file names are empty, so the convert command stops at its first check. Exactly one
// kEmptyName warning therefore shows that it ran, and ran once.
TEST_F(WindowTest, EnterInEachTextBoxRunsTheConvertCommand) {
  Show();
  for (const char* name : {"txtIFname", "txtOFname", "txtTitle"}) {
    boxes_.shown.clear();
    Box(name)->setFocus();
    QTest::keyClick(Box(name), Qt::Key_Return);
    EXPECT_EQ(boxes_.Texts(), QStringList{kEmptyName}) << name;
  }
  // Alt+C does too.
  boxes_.shown.clear();
  QTest::keyClick(window_.get(), Qt::Key_C, Qt::AltModifier);
  // A button's access key clicks it a moment later, as a visible press.
  EXPECT_TRUE(QTest::qWaitFor([this] { return !boxes_.shown.empty(); }, 2000));
  EXPECT_EQ(boxes_.Texts(), QStringList{kEmptyName});
}

TEST_F(WindowTest, EnterPressesTheFocusedButton) {
  Show();
  Button("cmdCancel")->setFocus();
  QTest::keyClick(Button("cmdCancel"), Qt::Key_Return);
  EXPECT_FALSE(window_->isVisible());
  EXPECT_TRUE(boxes_.shown.empty()) << "cmdOK must not have run";
}

// The input file does not exist, so a convert command run by mistake would show a warning. The
// filled boxes also show that quitting asks nothing about entries that would be lost.
TEST_F(WindowTest, EachQuitEndsTheProgramWithoutAQuestion) {
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"Esc", [this] { QTest::keyClick(Box("txtTitle"), Qt::Key_Escape); }},
      {"Alt+X", [this] { QTest::keyClick(window_.get(), Qt::Key_X, Qt::AltModifier); }},
      {"mnuExit", [this] { Find<QAction>("mnuExit")->trigger(); }},
      {"cmdCancel", [this] { Button("cmdCancel")->click(); }},
      {"close button", [this] { window_->close(); }},
  };
  for (const auto& [way, quit] : ways) {
    // Each way of quitting closes its window, so the next one needs a new window.
    window_ = std::make_unique<frmQuelm>(desktop_.Services());
    Fill(Path("in.txt"), Path("out.html"), QStringLiteral("title"));
    Show();
    Box("txtTitle")->setFocus();
    // The program's own loop must end: run it, and quit from inside.
    QTimer::singleShot(0, window_.get(), quit);
    // If a way of quitting does not end the loop, this ends it after five seconds with 99, and the
    // test fails instead of hanging. The timer goes out of scope with the round, so it cannot end
    // a later loop.
    QTimer give_up;
    give_up.setSingleShot(true);
    QObject::connect(&give_up, &QTimer::timeout, [] { QApplication::exit(99); });
    give_up.start(5000);
    EXPECT_EQ(QApplication::exec(), 0) << way << ": the program would go on";
    EXPECT_FALSE(window_->isVisible()) << way;
    EXPECT_TRUE(boxes_.shown.empty()) << way;
  }
}

TEST_F(WindowTest, ParCheckRefusesWithTheFirstFailingCheck) {
  const QString input = Path("memo.txt");
  ASSERT_TRUE(WriteAll(input, "memo\r\n"));
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder")));
  ASSERT_EQ(::symlink(QFile::encodeName(input).constData(), QFile::encodeName(Path("soft.txt")).constData()), 0);
  // QFile::link makes symbolic links, so the hard link needs the system call. encodeName turns the
  // names into the bytes the file system uses.
  ASSERT_EQ(::link(QFile::encodeName(input).constData(), QFile::encodeName(Path("hard.txt")).constData()), 0);
  const QString output = Path("memo.html");

  struct Case {
    const char* what;
    QString input;
    QString output;
    QString warning;  // empty: passes
  };
  // The cases fix the order of the checks: empty names, then the same file, then a missing input.
  // Thus none.txt given twice yields kSameName although it does not exist. The hard link shows
  // that files are compared by identity, since neither path reveals the other. Blanks are not
  // trimmed: they count as a name.
  const Case cases[] = {
      {"both empty", "", "", kEmptyName},
      {"output empty", input, "", kEmptyName},
      {"input empty", "", output, kEmptyName},
      {"same text, no such file", Path("none.txt"), Path("none.txt"), kSameName},
      {"absolute and relative", input, QDir::current().relativeFilePath(input), kSameName},
      {"another spelling of the path", input, dir_.path() + QStringLiteral("/./memo.txt"), kSameName},
      {"symbolic link", input, Path("soft.txt"), kSameName},
      {"hard link", Path("hard.txt"), input, kSameName},
      {"letter case differs, two names on this file system", input, Path("MEMO.TXT"), {}},
      {"missing input", Path("none.txt"), output, kNoInput},
      {"directory", Path("folder"), output, kNoInput},
      {"blanks only are a name", QStringLiteral("  "), output, kNoInput},
      {"blanks only in both", QStringLiteral("  "), QStringLiteral("  "), kSameName},
      {"empty title is fine", input, output, {}},
  };
  for (const Case& c : cases) {
    boxes_.shown.clear();
    Fill(c.input, c.output);
    // ParCheck must write its answer both ways; if it left the variable alone, each case would
    // fail.
    bool passed = !c.warning.isEmpty();  // the opposite of what is expected
    window_->ParCheck(passed);
    EXPECT_EQ(passed, c.warning.isEmpty()) << c.what;
    // At most one warning: after the first failing check no other may report.
    EXPECT_EQ(boxes_.Texts(), c.warning.isEmpty() ? QStringList() : QStringList{c.warning}) << c.what;
  }
  EXPECT_FALSE(QFile::exists(output)) << "ParCheck writes nothing";
  EXPECT_EQ(ReadAll(input), "memo\r\n");
}

TEST_F(WindowTest, AnswerNoLeavesEveryFileAsItWas) {
  const QString input = Path("memo.txt");
  const QString output = Path("memo.html");
  ASSERT_TRUE(WriteAll(input, "memo\r\n"));
  ASSERT_TRUE(WriteAll(output, "old page"));
  Fill(input, output, QStringLiteral("Memo"));
  boxes_.answer = false;

  Button("cmdOK")->click();

  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].kind, RecordingBoxes::kQuestion);
  EXPECT_EQ(boxes_.shown[0].text, kQuestion);
  EXPECT_EQ(ReadAll(output), "old page");
  EXPECT_EQ(ReadAll(input), "memo\r\n");
  // The full listing also proves that no temporary file stays behind.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList({"memo.html", "memo.txt"}));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(WindowTest, AnswerYesConvertsAndReportsCompletion) {
  const QString input = Path("memo.txt");
  const QString output = Path("memo.html");
  ASSERT_TRUE(WriteAll(input, "a<b\r\n"));
  ASSERT_TRUE(WriteAll(output, "old page"));  // replaced without a further question
  boxes_.answer = true;

  // The second round has no title, so the page must carry the output's path instead. It also
  // overwrites the first round's page, whose title would no longer match.
  for (const QString& title : {QStringLiteral("Memo"), QString()}) {
    boxes_.shown.clear();
    Fill(input, output, title);
    Button("cmdOK")->click();

    // Fatal, because the lines below index both boxes. The message lists the texts that were
    // shown.
    ASSERT_EQ(boxes_.shown.size(), 2u) << boxes_.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(boxes_.shown[0].kind, RecordingBoxes::kQuestion);
    EXPECT_FALSE(boxes_.shown[0].hourglass) << "the question comes before the hourglass";
    EXPECT_EQ(boxes_.shown[1].kind, RecordingBoxes::kInformation);
    EXPECT_EQ(boxes_.shown[1].text, kDone);
    EXPECT_FALSE(boxes_.shown[1].hourglass) << "the pointer comes back before the box";
    const QByteArray page = ReadAll(output);
    const QByteArray title_line = "<title>" + QFile::encodeName(title.isEmpty() ? output : title) + "</title>\r\n";
    EXPECT_TRUE(page.contains(title_line)) << page.toStdString();
    // The "<" of the input is escaped, and its line end becomes a break tag followed by "\r\n".
    EXPECT_TRUE(page.contains("a&lt;b<br>\r\n")) << page.toStdString();
    // The boxes keep their texts for the next conversion.
    EXPECT_EQ(Box("txtIFname")->text(), input);
    EXPECT_EQ(Box("txtOFname")->text(), output);
    EXPECT_EQ(Box("txtTitle")->text(), title);
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Both cases get past ParCheck and the question, then fail in the conversion itself. That must
// give one warning naming the file at fault, with the pointer restored and the entries kept.
TEST_F(WindowTest, AFailingConversionIsShownAndTheWindowStays) {
  const QString input = Path("memo.txt");
  ASSERT_TRUE(WriteAll(input, "memo\r\n"));
  const QString existing = Path("page.html");
  ASSERT_TRUE(WriteAll(existing, "old page"));
  struct Case {
    const char* what;
    QString input;
    QString output;
    QString named;  // the file the description names
  };
  const Case cases[] = {
      {"output in a missing directory", input, Path("no/such/dir/memo.html"), Path("no/such/dir/memo.html")},
      // Opens, but reading at offset 0 fails (nothing is mapped there).
      {"input that cannot be read", QStringLiteral("/proc/self/mem"), existing, QStringLiteral("/proc/self/mem")},
  };
  boxes_.answer = true;
  // The window has to be visible beforehand, or the check that it stays would prove nothing.
  Show();
  for (const Case& c : cases) {
    boxes_.shown.clear();
    Fill(c.input, c.output, QStringLiteral("Memo"));

    Button("cmdOK")->click();

    ASSERT_EQ(boxes_.shown.size(), 2u) << c.what;
    const RecordingBoxes::Box& failure = boxes_.shown[1];
    EXPECT_EQ(failure.kind, RecordingBoxes::kWarning) << c.what;
    EXPECT_TRUE(failure.text.contains(c.named)) << c.what << ": " << failure.text.toStdString();
    EXPECT_FALSE(failure.text.contains(QLatin1Char('\n'))) << c.what;
    EXPECT_FALSE(failure.hourglass) << c.what;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.what;
    EXPECT_TRUE(window_->isVisible()) << c.what;
    EXPECT_EQ(Box("txtIFname")->text(), c.input) << c.what;
    EXPECT_EQ(Box("txtOFname")->text(), c.output) << c.what;
    EXPECT_EQ(Box("txtTitle")->text(), QStringLiteral("Memo")) << c.what;
  }
  // Only the second case writes to this file, and its input fails after the output was already
  // named.
  EXPECT_EQ(ReadAll(existing), "old page") << "a failed conversion keeps an existing output";
}

// One drive of the real boxes: caption, icon, buttons, default, answer.
TEST(MessageBoxesTest, ShowsEachKindWithTheApplicationTitle) {
  // A press of NoButton stands for Enter, which must take the default button. Warn and Inform
  // return nothing, so their cases return true themselves.
  struct Case {
    const char* what;
    std::function<bool(MessageBoxes&)> show;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton press;
    bool answer;
  };
  const Case cases[] = {
      {"warning", [](MessageBoxes& b) { b.Warn(nullptr, QStringLiteral("one\r\ntwo")); return true; },
       QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok, true},
      {"question, default", [](MessageBoxes& b) { return b.Ask(nullptr, QStringLiteral("one\r\ntwo")); },
       QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton, true},
      {"question, No", [](MessageBoxes& b) { return b.Ask(nullptr, QStringLiteral("one\r\ntwo")); },
       QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, false},
      {"information", [](MessageBoxes& b) { b.Inform(nullptr, QStringLiteral("one\r\ntwo")); return true; },
       QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok, true},
  };
  QtMessageBoxes boxes;
  for (const Case& c : cases) {
    bool seen = false;
    // Set up before the box is shown, because showing it blocks until it is answered.
    AnswerNext<QMessageBox>([&](QMessageBox* box) {
      seen = true;
      EXPECT_EQ(box->windowTitle(), QStringLiteral("Marbrook")) << c.what;
      // The case passes "one\r\ntwo"; the box must hold a plain "\n".
      EXPECT_EQ(box->text(), QStringLiteral("one\ntwo")) << c.what;
      EXPECT_EQ(box->icon(), c.icon) << c.what;
      EXPECT_EQ(box->standardButtons(), c.buttons) << c.what;
      if (c.press == QMessageBox::NoButton) {
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Yes)) << c.what;
        QTest::keyClick(box, Qt::Key_Return);  // Enter takes the default
      } else {
        box->button(c.press)->click();
      }
    });
    EXPECT_EQ(c.show(boxes), c.answer) << c.what;
    // The checks above sit in the callback, so a box that never appeared would otherwise pass
    // unnoticed.
    EXPECT_TRUE(seen) << c.what;
  }
}

}  // namespace
}  // namespace marbrook
