/*
 * Drives the main window from outside: layout under several fonts, focus and keys, menus,
 * quitting, conversions, dropped files, and at the end the real message boxes. The window tests
 * reach widgets by object name and then compare the boxes recorded by the fakes, the files in a
 * temporary folder and the focus. Conversions run for real on files in that folder. A test that
 * changes the application's font builds its window after that, since the one from SetUp was laid
 * out before. Tests that send keys or check the focus call Show first, which waits for the window
 * to become active.
 */
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontInfo>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "qt/frm_quelm.h"
#include "qt/message_boxes.h"
#include "rules/twips.h"
#include "test_support.h"

// Stands in the global namespace because QRect lives there: GoogleTest finds the overload through
// the type of its argument.
inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}

namespace marbrook {
namespace {

using testing::AnswerNext;
using testing::ReadAll;
using testing::RecordingBoxes;
using testing::WriteAll;

const QString kEmptyName = QStringLiteral("ファイル名を指定して下さい.");
const QString kSameName = QStringLiteral("ファイル名が同じです.");
// The window hands its texts over with \r\n; the last test shows that the real boxes turn this
// into \n.
const QString kQuestion = QStringLiteral("HTMLファイルに変換します.\r\nよろしいですか?");
const QString kDone = QStringLiteral("HTMLファイルの変換が終了しました.");
// The question where the output is there already: it names it.
QString ReplaceQuestion(const QString& output) {
  // For the output /d/memo.html the second line reads "/d/memo.html は既に存在します.", and the third asks
  // whether to overwrite it.
  return QStringLiteral("HTMLファイルに変換します.\r\n") + output + QStringLiteral(" は既に存在します.\r\n上書きしますか?");
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    window_ = std::make_unique<frmQuelm>(desktop_.Services());
  }

  // Until the window is active, none of its widgets is the application's focus widget.
  void Show() {
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }

  QLineEdit* Box(const char* name) const { return Find<QLineEdit>(name); }
  QPushButton* Button(const char* name) const { return Find<QPushButton>(name); }
  template <class T>
  T* Find(const char* name) const {
    // ASSERT cannot be used in a method that returns a value, so a missing child is reported by
    // name and null goes back to the caller.
    T* child = window_->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
  }

  QString Path(const QString& name) const { return dir_.filePath(name); }

  // Sets all three boxes, so leaving out the title empties its box instead of keeping the last
  // text.
  void Fill(const QString& input, const QString& output, const QString& title = {}) {
    Box("txtIFname")->setText(input);
    Box("txtOFname")->setText(output);
    Box("txtTitle")->setText(title);
  }

  QTemporaryDir dir_;
  testing::FakeDesktop desktop_;
  // Bound to a member of desktop_, which therefore has to be declared before it. The window comes
  // last and is destroyed first, while the fakes it points to still exist.
  RecordingBoxes& boxes_ = desktop_.boxes;
  std::unique_ptr<frmQuelm> window_;
};

// Sets the application's font, the desktop's as Qt sees it, for a while.
class DesktopFont {
 public:
  // old_ is initialised before the body runs and so holds the font from before the change.
  explicit DesktopFont(const QFont& font) : old_(QApplication::font()) { QApplication::setFont(font); }
  ~DesktopFont() { QApplication::setFont(old_); }
  // A copy would restore the old font a second time, at a moment that has nothing to do with this
  // scope.
  DesktopFont(const DesktopFont&) = delete;
  DesktopFont& operator=(const DesktopFont&) = delete;

 private:
  QFont old_;
};

// The middle of a widget's height, in its parent's coordinates, doubled to
// stay whole.
int DoubleMiddle(const QWidget* w) { return 2 * w->y() + w->height(); }

// Each label with the box it must stand level with; Label1 belongs to the title.
const std::pair<const char*, const char*> kLabelsAndBoxes[] = {
    {"lblIFname", "txtIFname"}, {"lblOFname", "txtOFname"}, {"Label1", "txtTitle"}};

TEST_F(WindowTest, PlacesEveryControlInTwipsWhereTheFontFits) {
  // A twip is 1/1440 inch, so 15 of them make a pixel at 96 DPI. The pixel numbers below hold for
  // that alone, and another screen skips the test instead of failing it.
  if (window_->logicalDpiX() != 96 || window_->logicalDpiY() != 96) GTEST_SKIP() << "laid out for 96 DPI";
  // A font small enough for the places in twips as they stand.
  const DesktopFont font(QFont(QStringLiteral("IPAGothic"), 7));
  // The window from SetUp was laid out with the font in force before.
  window_ = std::make_unique<frmQuelm>(desktop_.Services());
  Show();
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Marbrook for Windows9x"));
  EXPECT_EQ(window_->objectName(), QStringLiteral("frmQuelm"));

  // 5895 x 2415 twips below the menu bar.
  const QWidget* client = Box("txtIFname")->parentWidget();
  // 5895 / 15 = 393 and 2415 / 15 = 161.
  EXPECT_EQ(client->size(), QSize(393, 161));
  EXPECT_EQ(window_->height(), Find<QWidget>("menuBar")->height() + 161);
  EXPECT_EQ(window_->minimumSize(), window_->maximumSize()) << "the user must not resize it";

  // x, y, width and height in pixels within the client area. The input box ends at 96 + 225 = 321,
  // which leaves 7 pixels before its browse button at 328.
  const std::pair<const char*, QRect> places[] = {
      {"txtIFname", {96, 8, 225, 25}},   {"cmdIBrows", {328, 8, 57, 25}},   {"txtOFname", {96, 48, 225, 25}},
      {"cmdOBrows", {328, 48, 57, 25}},  {"txtTitle", {96, 88, 225, 25}},   {"cmdOK", {224, 128, 73, 25}},
      {"cmdCancel", {312, 128, 73, 25}},
  };
  for (const auto& [name, place] : places) EXPECT_EQ(Find<QWidget>(name)->geometry(), place) << name;
  // Labels keep their left edge and size themselves to their captions,
  // level with their boxes' text.
  for (const auto& [name, box] : kLabelsAndBoxes) {
    QLabel* label = Find<QLabel>(name);
    EXPECT_EQ(label->x(), 8) << name;
    EXPECT_EQ(label->size(), label->sizeHint()) << name;
    // Half a pixel of tolerance, as the values are doubled. A box at 8 with height 25 gives 41; a
    // label of height 12 can reach 40 or 42 but not 41.
    EXPECT_NEAR(DoubleMiddle(label), DoubleMiddle(Box(box)), 1) << name;
  }
}

// With the fonts of a Japanese desktop, every caption shows whole: the
// layout grows as a whole. ctest runs this at 96 DPI and at 144, with Qt's
// scaling and without.
TEST_F(WindowTest, EveryCaptionShowsWholeWithTheFontsOfAJapaneseDesktop) {
  // A missing variable reads as 0, so a run without it expects 96.
  const double dpi = qEnvironmentVariableIntValue("MARBROOK_TEST_DPI") > 0
                         ? qEnvironmentVariableIntValue("MARBROOK_TEST_DPI")
                         : 96;
  struct Case {
    const char* family;
    int points;
  };
  const Case cases[] = {{"Noto Sans CJK JP", 9}, {"IPAGothic", 9}, {"Noto Sans CJK JP", 11}, {"IPAGothic", 12}};
  for (const Case& c : cases) {
    const std::string what = QStringLiteral("%1 %2 pt").arg(QString::fromLatin1(c.family)).arg(c.points).toStdString();
    const QFont wanted(QString::fromLatin1(c.family), c.points);
    // Qt quietly takes another font for one that is not installed, and QFontInfo names the one
    // really used. Without this check the captions might be measured in the wrong font.
    ASSERT_EQ(QFontInfo(wanted).family(), wanted.family()) << "font missing (tools/setup installs it)";
    const DesktopFont font(wanted);
    window_ = std::make_unique<frmQuelm>(desktop_.Services());
    Show();
    // The product is the same with Qt's scaling and without: 144 comes as 96 x 1.5 or as 144 x 1.
    ASSERT_EQ(window_->logicalDpiX() * window_->devicePixelRatioF(), dpi) << "the screen is not at the DPI asked";

    const QWidget* client = Box("txtIFname")->parentWidget();
    // How far the layout has grown beyond its size in twips, with the DPI taken out. A client 590
    // wide gives about 1.5 at 96 DPI, but about 1 at 144, where 393 design pixels already take
    // 590.
    const double scale = client->width() / 393.0 * 96 / window_->logicalDpiX();
    // The layout may grow for a larger font, but must not fall below its size in twips.
    EXPECT_GE(client->width(), TwipsToPixels(5895, window_->logicalDpiX())) << what;
    // Window and controls alike: the client area keeps its proportions.
    EXPECT_NEAR(client->height(), 161 * scale * window_->logicalDpiY() / 96, 1) << what;
    // The factor leads from pixels at 96 DPI to those of this window; the tolerance of 1 covers
    // rounding to whole pixels.
    EXPECT_NEAR(Box("txtIFname")->x(), 96 * scale * window_->logicalDpiX() / 96, 1) << what;
    // The least distance between a label and its box, 4 pixels at 96 DPI.
    const int gap = TwipsToPixels(60, window_->logicalDpiX());
    for (const auto& [name, box] : kLabelsAndBoxes) {
      const QLabel* label = Find<QLabel>(name);
      EXPECT_GE(label->width(), label->sizeHint().width()) << what << " " << name;
      EXPECT_LE(label->x() + label->width() + gap, Box(box)->x()) << what << " " << name << ": touches its box";
      EXPECT_NEAR(DoubleMiddle(label), DoubleMiddle(Box(box)), 1) << what << " " << name;
      EXPECT_GE(Box(box)->height(), Box(box)->minimumSizeHint().height()) << what << " " << name;
    }
    for (const char* name : {"cmdIBrows", "cmdOBrows", "cmdOK", "cmdCancel"}) {
      const QPushButton* button = Button(name);
      // TextShowMnemonic measures the caption as the button draws it, without the "&" of the
      // access key. Strictly less than the button's size also rules out a caption that fills it to
      // the edge.
      const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
      EXPECT_LT(text.width(), button->width()) << what << " " << name;
      EXPECT_LT(text.height(), button->height()) << what << " " << name;
    }
  }
}

TEST_F(WindowTest, HasADialogFrameAndItsIcon) {
  const Qt::WindowFlags flags = window_->windowFlags();
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);

  // Lists the images that the icon holds itself, so a size that Qt would have to scale from
  // another one does not count.
  const QList<QSize> sizes = window_->windowIcon().availableSizes();
  for (const int size : {16, 32}) EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
}

TEST_F(WindowTest, ComesUpCentredWithTheFocusInTheInputBox) {
  Show();
  EXPECT_EQ(QApplication::focusWidget(), Box("txtIFname"));
  // The whole screen, not the part that panels leave free, and below it the frame, not just the
  // client area.
  const QRect screen = window_->screen()->geometry();
  const QRect frame = window_->frameGeometry();
  // Integer division drops the odd pixel: a frame 393 wide on a screen of 800 starts at (800 -
  // 393) / 2 = 203.
  EXPECT_EQ(frame.left() - screen.left(), (screen.width() - frame.width()) / 2);
  EXPECT_EQ(frame.top() - screen.top(), (screen.height() - frame.height()) / 2);
}

TEST_F(WindowTest, TabMovesThroughBoxesAndButtonsInOrder) {
  Show();
  QStringList order;
  QWidget* at = Box("txtIFname");
  // Seven stops are recorded, and the seventh Tab has to lead back to the first.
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
    // The focus starts away from the boxes, so a key that does nothing cannot pass because its box
    // had the focus already.
    Button("cmdCancel")->setFocus();
    QTest::keyClick(window_.get(), key, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), Box(box)) << box;
  }
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(WindowTest, AltFAndAltHOpenTheMenus) {
  Show();
  for (const auto& [key, menu] : {std::pair{Qt::Key_F, "mnuFile"}, std::pair{Qt::Key_H, "mnuHelp"}}) {
    QTest::keyClick(window_.get(), key, Qt::AltModifier);
    QMenu* popup = Find<QMenu>(menu);
    EXPECT_TRUE(QTest::qWaitFor([popup] { return popup->isVisible(); }, 1000)) << menu;
    // An open popup takes the keyboard, and the next access key would go to it and not to the
    // window.
    popup->close();
  }
}

TEST_F(WindowTest, MenusHoldTheirEntries) {
  const auto captions = [this](const char* menu) {
    QStringList entries;
    // Name and caption in one string, so the list checks both and their order. A separator has no
    // caption and shows as "mnuSep=".
    for (const QAction* a : Find<QMenu>(menu)->actions()) entries << a->objectName() + QLatin1Char('=') + a->text();
    return entries;
  };
  EXPECT_EQ(captions("mnuFile"), QStringList({"mnuIBrows=入力ファイル名(&I)...", "mnuOBrows=出力ファイル名(&O)...",
                                              "mnuSep=", "mnuUtf8=UTF-8 で出力(&U)", "mnuSep2=", "mnuExit=終了(&X)"}));
  EXPECT_EQ(captions("mnuHelp"),
            QStringList({"mnuDoc=ヘルプ(&H)", "mnuWeb=ホームページ(&P)", "mnuAbout=バージョン情報(&A)..."}));
  EXPECT_EQ(Find<QMenu>("mnuFile")->title(), QStringLiteral("ファイル(&F)"));
  EXPECT_EQ(Find<QMenu>("mnuHelp")->title(), QStringLiteral("ヘルプ(&H)"));
}

TEST_F(WindowTest, EnterInEachTextBoxRunsTheConvertCommand) {
  Show();
  for (const char* name : {"txtIFname", "txtOFname", "txtTitle"}) {
    // With all boxes empty the command ends in the empty-name warning, so the warning proves that
    // it ran and no files are needed.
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
  // A focused button takes Enter for itself; from a text box the same key runs the convert
  // command.
  QTest::keyClick(Button("cmdCancel"), Qt::Key_Return);
  EXPECT_FALSE(window_->isVisible());
  EXPECT_TRUE(boxes_.shown.empty()) << "cmdOK must not have run";
}

TEST_F(WindowTest, EachQuitEndsTheProgramWithoutAQuestion) {
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"Esc", [this] { QTest::keyClick(Box("txtTitle"), Qt::Key_Escape); }},
      {"Alt+X", [this] { QTest::keyClick(window_.get(), Qt::Key_X, Qt::AltModifier); }},
      {"mnuExit", [this] { Find<QAction>("mnuExit")->trigger(); }},
      {"cmdCancel", [this] { Button("cmdCancel")->click(); }},
      {"close button", [this] { window_->close(); }},
  };
  for (const auto& [way, quit] : ways) {
    // Each way closes its window, so the next one needs a new window.
    window_ = std::make_unique<frmQuelm>(desktop_.Services());
    // Filled boxes give a question about unfinished work a reason to appear, if the window had
    // one.
    Fill(Path("in.txt"), Path("out.html"), QStringLiteral("title"));
    Show();
    Box("txtTitle")->setFocus();
    // The program's own loop must end: run it, and quit from inside.
    QTimer::singleShot(0, window_.get(), quit);
    QTimer give_up;
    give_up.setSingleShot(true);
    // A quit that does not end the loop is stopped after five seconds with status 99, which fails
    // the check below instead of holding up the whole run.
    QObject::connect(&give_up, &QTimer::timeout, [] { QApplication::exit(99); });
    give_up.start(5000);
    EXPECT_EQ(QApplication::exec(), 0) << way << ": the program would go on";
    EXPECT_FALSE(window_->isVisible()) << way;
    EXPECT_TRUE(boxes_.shown.empty()) << way;
  }
}

// The convert button reaches ParCheck; its cases are the rules' own.
TEST_F(WindowTest, TheConvertButtonRefusesThroughParCheck) {
  const QString input = Path("memo.txt");
  ASSERT_TRUE(WriteAll(input, "memo\r\n"));
  // The output is a link to the input: the two names differ while the file is the same. Comparing
  // the texts alone would let a conversion write over its own source.
  ASSERT_EQ(::symlink(QFile::encodeName(input).constData(), QFile::encodeName(Path("soft.txt")).constData()), 0);
  Fill(input, Path("soft.txt"));
  Button("cmdOK")->click();
  EXPECT_EQ(boxes_.Texts(), QStringList{kSameName});
  EXPECT_EQ(Box("txtIFname")->text(), input);
  EXPECT_EQ(Box("txtOFname")->text(), Path("soft.txt"));
  // The refusal must come before anything is written.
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
  EXPECT_EQ(boxes_.shown[0].text, ReplaceQuestion(output));
  // Enter alone must not replace an existing file.
  EXPECT_FALSE(boxes_.shown[0].yes_by_default);
  EXPECT_EQ(ReadAll(output), "old page");
  EXPECT_EQ(ReadAll(input), "memo\r\n");
  // Nothing else may lie beside the two files, such as a partly written page.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList({"memo.html", "memo.txt"}));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The check entry is the user's setting, kept for the next window, and the
// page follows it: UTF-8 with the ～ that a browser shows for 81 60.
TEST_F(WindowTest, TheUtf8EntryIsCheckedAsLastLeftAndThePageFollowsIt) {
  auto* entry = Find<QAction>("mnuUtf8");
  ASSERT_TRUE(entry->isCheckable());
  // The setting outlives a window. The test program's main points XDG_CONFIG_HOME at a temporary
  // folder, so it is not the user's own setting that changes here.
  const bool was = entry->isChecked();
  if (was) entry->trigger();  // another test's window may have left it on
  // Shift_JIS bytes: the UTF-8 page must show them as メモ～, the other page must carry them through
  // unchanged.
  ASSERT_TRUE(WriteAll(Path("memo.txt"), "\x83\x81\x83\x82\x81\x60\r\n"));
  boxes_.answer = true;
  for (const bool utf8 : {false, true}) {
    if (utf8) entry->trigger();
    EXPECT_EQ(entry->isChecked(), utf8);
    // With the old page gone, what is read below can come only from this pass.
    QFile::remove(Path("memo.html"));
    Fill(Path("memo.txt"), Path("memo.html"));
    Button("cmdOK")->click();
    EXPECT_TRUE(ReadAll(Path("memo.html")).contains(utf8 ? "メモ～<br>" : "\x83\x81\x83\x82\x81\x60<br>"));
  }
  // The first window is still alive here, so the setting must take effect for others when the
  // entry is triggered, not when its window closes.
  frmQuelm next(desktop_.Services());
  EXPECT_TRUE(next.findChild<QAction*>(QStringLiteral("mnuUtf8"))->isChecked());
  // Checks the way back as well, and leaves the entry off for tests that follow.
  entry->trigger();
  EXPECT_FALSE(frmQuelm(desktop_.Services()).findChild<QAction*>(QStringLiteral("mnuUtf8"))->isChecked());
}

TEST_F(WindowTest, AnswerYesConvertsAndReportsCompletion) {
  const QString input = Path("memo.txt");
  const QString output = Path("memo.html");
  ASSERT_TRUE(WriteAll(input, "a<b\r\n"));
  boxes_.answer = true;

  // The first time the page is new, the second time it is replaced.
  for (const QString& title : {QStringLiteral("Memo"), QString()}) {
    // Asked before the click, as the conversion creates the file: false in the first pass, true in
    // the second.
    const bool replaced = QFile::exists(output);
    boxes_.shown.clear();
    Fill(input, output, title);
    Button("cmdOK")->click();

    // The texts of the boxes go into the message, so a warning that came instead of the completion
    // can be read there.
    ASSERT_EQ(boxes_.shown.size(), 2u) << boxes_.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(boxes_.shown[0].kind, RecordingBoxes::kQuestion);
    EXPECT_EQ(boxes_.shown[0].text, replaced ? ReplaceQuestion(output) : kQuestion);
    EXPECT_EQ(boxes_.shown[0].yes_by_default, !replaced);
    EXPECT_FALSE(boxes_.shown[0].hourglass) << "the question comes before the hourglass";
    EXPECT_EQ(boxes_.shown[1].kind, RecordingBoxes::kInformation);
    EXPECT_EQ(boxes_.shown[1].text, kDone);
    EXPECT_FALSE(boxes_.shown[1].hourglass) << "the pointer comes back before the box";
    const QByteArray page = ReadAll(output);
    // Without a title the page's own name, not its folders.
    const QByteArray title_line = "<title>" + (title.isEmpty() ? QByteArray("memo.html") : title.toUtf8()) + "</title>\r\n";
    EXPECT_TRUE(page.contains(title_line)) << page.toStdString();
    // The "<" of the input is escaped, and its line end becomes <br> followed by the line end.
    EXPECT_TRUE(page.contains("a&lt;b<br>\r\n")) << page.toStdString();
    // The boxes keep their texts for the next conversion.
    EXPECT_EQ(Box("txtIFname")->text(), input);
    EXPECT_EQ(Box("txtOFname")->text(), output);
    EXPECT_EQ(Box("txtTitle")->text(), title);
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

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
  Show();
  for (const Case& c : cases) {
    boxes_.shown.clear();
    Fill(c.input, c.output, QStringLiteral("Memo"));

    Button("cmdOK")->click();

    // The question comes in both cases, because the failure shows only once the conversion runs.
    // The warning is thus shown[1], which must exist before it is read.
    ASSERT_EQ(boxes_.shown.size(), 2u) << c.what;
    const RecordingBoxes::Box& failure = boxes_.shown[1];
    EXPECT_EQ(failure.kind, RecordingBoxes::kWarning) << c.what;
    EXPECT_TRUE(failure.text.contains(c.named)) << c.what << ": " << failure.text.toStdString();
    EXPECT_FALSE(failure.text.contains(QLatin1Char('\n'))) << c.what;
    EXPECT_FALSE(failure.hourglass) << c.what;
    // The hourglass has to be taken down on the failing path too.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.what;
    EXPECT_TRUE(window_->isVisible()) << c.what;
    EXPECT_EQ(Box("txtIFname")->text(), c.input) << c.what;
    EXPECT_EQ(Box("txtOFname")->text(), c.output) << c.what;
    EXPECT_EQ(Box("txtTitle")->text(), QStringLiteral("Memo")) << c.what;
  }
  // The second case answered Yes to replacing this very page.
  EXPECT_EQ(ReadAll(existing), "old page") << "a failed conversion keeps an existing output";
}

// However a box or dialog went, and whatever took the focus meanwhile, the
// window is active again with the focus where it was.
TEST_F(WindowTest, EveryBoxAndDialogGivesTheFocusBack) {
  QWidget elsewhere;
  // A second top-level window takes the activation while a box or dialog is up, so the focus
  // cannot come back merely because nothing disturbed it.
  const auto take_the_focus = [&elsewhere] {
    elsewhere.show();
    elsewhere.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
  };
  desktop_.boxes.meanwhile = take_the_focus;
  desktop_.file_dialog.meanwhile = take_the_focus;
  desktop_.about.meanwhile = take_the_focus;
  const QString input = Path("memo.txt");
  ASSERT_TRUE(WriteAll(input, "memo\r\n"));
  boxes_.answer = true;

  const std::pair<const char*, std::function<void()>> ways[] = {
      {"warning", [this] { Button("cmdOK")->click(); }},
      {"question and completion", [&] { Fill(input, Path("memo.html")); Button("cmdOK")->click(); }},
      {"Save dialog", [this] { desktop_.file_dialog.Cancel(); Button("cmdOBrows")->click(); }},
      {"About box", [this] { Find<QAction>("mnuAbout")->trigger(); }},
  };
  Show();
  for (const auto& [way, run] : ways) {
    // Clears what an earlier way filled in. The first way needs the empty names for its warning.
    Fill({}, {});
    // Not the box that has the focus when the window comes up, so a window that simply went back
    // to its first box would fail.
    Box("txtOFname")->setFocus();
    run();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get())) << way;
    EXPECT_EQ(QApplication::focusWidget(), Box("txtOFname")) << way;
  }
  // One warning, one question and one completion; the Save dialog and the About box have records
  // of their own.
  EXPECT_EQ(boxes_.shown.size(), 3u);
}

TEST_F(WindowTest, ADroppedFilePutsItsPathIntoTheInputBoxAndNothingElse) {
  Show();
  QMimeData files;
  // Two files at once, of which the first alone is taken.
  files.setUrls({QUrl::fromLocalFile(Path("first.txt")), QUrl::fromLocalFile(Path("second.txt"))});
  // On a box, which would otherwise take the text of the address, on a
  // button, and on the window itself.
  for (const char* where : {"txtOFname", "cmdOK", "frmQuelm"}) {
    Fill(QStringLiteral("old.txt"), QStringLiteral("old.html"), QStringLiteral("title"));
    // findChild searches the descendants and not the window itself, so the window has to be
    // recognised by its own name.
    QWidget* target = window_->objectName() == QLatin1String(where) ? window_.get() : Find<QWidget>(where);
    const QPoint at(target->width() / 2, target->height() / 2);
    // The events go straight to the target, without a pointer, in Qt's order of enter before drop.
    // The position is the middle of the target in its own coordinates.
    QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted()) << where;
    QDropEvent drop(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted()) << where;
    EXPECT_EQ(Box("txtIFname")->text(), Path("first.txt")) << where;
    EXPECT_EQ(Box("txtOFname")->text(), QStringLiteral("old.html")) << where;
    EXPECT_EQ(Box("txtTitle")->text(), QStringLiteral("title")) << where;
  }
  // A drop must not start the conversion or open a dialog.
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_TRUE(desktop_.file_dialog.requests.empty());
}

// One drive of the real boxes: caption, icon, buttons, default, answer.
TEST(MessageBoxesTest, ShowsEachKindWithTheApplicationTitle) {
  struct Case {
    const char* what;
    // Warn and Inform return nothing, so their entries return true to fit the same check.
    std::function<bool(MessageBoxes&)> show;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton press;  // NoButton: Enter, which takes the default
    bool answer;
  };
  const auto ask = [](bool yes_by_default) {
    return [yes_by_default](MessageBoxes& b) { return b.Ask(nullptr, QStringLiteral("one\r\ntwo"), yes_by_default); };
  };
  // The four questions pair each default with Enter, which must take it, and with a click on the
  // other button, which must overrule it.
  const Case cases[] = {
      {"warning", [](MessageBoxes& b) { b.Warn(nullptr, QStringLiteral("one\r\ntwo")); return true; },
       QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok, true},
      {"question, Yes the default", ask(true), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
       QMessageBox::NoButton, true},
      {"question, No", ask(true), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, false},
      {"question, No the default", ask(false), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
       QMessageBox::NoButton, false},
      {"question, Yes", ask(false), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
       true},
      {"information", [](MessageBoxes& b) { b.Inform(nullptr, QStringLiteral("one\r\ntwo")); return true; },
       QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok, true},
  };
  QtMessageBoxes boxes;
  for (const Case& c : cases) {
    bool seen = false;
    // The answer may refer to locals of this pass because show blocks until the box is closed.
    AnswerNext<QMessageBox>([&](QMessageBox* box) {
      seen = true;
      EXPECT_EQ(box->windowTitle(), QStringLiteral("Marbrook")) << c.what;
      // \r\n went in; the box must hold \n alone.
      EXPECT_EQ(box->text(), QStringLiteral("one\ntwo")) << c.what;
      EXPECT_EQ(box->icon(), c.icon) << c.what;
      EXPECT_EQ(box->standardButtons(), c.buttons) << c.what;
      // Qt's own texts are Japanese too.
      if (auto* yes = box->button(QMessageBox::Yes)) {
        // Reached for questions only, since button() gives null for a button the box does not
        // have.
        EXPECT_EQ(yes->text(), QStringLiteral("はい(&Y)")) << c.what;
      }
      if (auto* no = box->button(QMessageBox::No)) {
        EXPECT_EQ(no->text(), QStringLiteral("いいえ(&N)")) << c.what;
      }
      if (c.press == QMessageBox::NoButton) {
        // With Enter the expected answer tells the default: true needs Yes as the default button,
        // false needs No.
        EXPECT_EQ(box->defaultButton(), box->button(c.answer ? QMessageBox::Yes : QMessageBox::No)) << c.what;
        QTest::keyClick(box, Qt::Key_Return);
      } else {
        box->button(c.press)->click();
      }
    });
    EXPECT_EQ(c.show(boxes), c.answer) << c.what;
    EXPECT_TRUE(seen) << c.what;
  }
}

}  // namespace
}  // namespace marbrook
