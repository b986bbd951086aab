/*
 * Exercises the file dialogs at three levels: the filter conversion alone, CommonDialog over a
 * scripted backend, and the Browse commands of a real frmQuelm over a FakeDesktop. The scripted
 * tests set the backend's answer first, then run the dialog and read back the outcome, the boxes
 * or the recorded request. The last test drives Qt's own QFileDialog, and there too the answer is
 * arranged before the Show call, which returns only when the dialog has closed.
 */
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

#include <gtest/gtest.h>

#include "common_dialog.h"
#include "frm_quelm.h"
#include "test_support.h"

namespace marbrook {
namespace {

using testing::AnswerNext;
using testing::FakeDesktop;
using testing::WriteAll;
using Mode = FileDialogRequest::Mode;

// A setting alternates description and patterns, parted by bars; several patterns of one
// description are parted by semicolons.
const QString kOpenFilter = QStringLiteral("Text(*.txt;*.doc)|*.txt;*.doc|All Files(*.*)|*.*");
const QString kSaveFilter = QStringLiteral("Hyper Text(*.htm;*.html)|*.htm;*.html|All Files(*.*)|*.*");
// The same two filters in Qt's form: Qt takes the patterns from the last parentheses, so those
// inside the description are only shown.
const QStringList kOpenNameFilters = {"Text(*.txt;*.doc) (*.txt *.doc)", "All Files(*.*) (*)"};
const QStringList kSaveNameFilters = {"Hyper Text(*.htm;*.html) (*.htm *.html)", "All Files(*.*) (*)"};

TEST(NameFiltersTest, TurnsTheFilterSettingIntoQtFilters) {
  EXPECT_EQ(NameFilters(kOpenFilter), kOpenNameFilters);
  // "*.*" would hide the names without a dot.
  EXPECT_EQ(NameFilters(kSaveFilter), kSaveNameFilters);
  EXPECT_EQ(NameFilters(QString()), QStringList());
  // Three parts make one filter: a description with no pattern after it is dropped.
  EXPECT_EQ(NameFilters(QStringLiteral("Text|*.txt|Dangling")), QStringList{"Text (*.txt)"});
}

// Runs each way a dialog can end and checks both the outcome and the FileName left behind. Only a
// real acceptance changes FileName; after a cancel, a failure or an exception it is still
// start.txt. A cancel without CancelError comes back as kAccepted, so a caller that must tell the
// two apart has to set CancelError first.
TEST(CommonDialogTest, TellsACancelApartOnlyWhenCancelErrorIsSet) {
  struct Case {
    const char* what;
    bool cancel_error;
    std::function<void(testing::ScriptedFileDialog&)> script;
    CommonDialog::Outcome outcome;
    QString file_name;
  };
  const Case cases[] = {
      {"accepted", true, [](auto& d) { d.Accept(QStringLiteral("/chosen.txt")); }, CommonDialog::kAccepted,
       "/chosen.txt"},
      {"cancelled, CancelError", true, [](auto& d) { d.Cancel(); }, CommonDialog::kCancelled, "start.txt"},
      {"cancelled, no CancelError", false, [](auto& d) { d.Cancel(); }, CommonDialog::kAccepted, "start.txt"},
      {"failed", true, [](auto& d) { d.Fail(); }, CommonDialog::kFailed, "start.txt"},
      {"backend throws", true, [](auto& d) { d.throws = true; }, CommonDialog::kFailed, "start.txt"},
  };
  for (const Case& c : cases) {
    testing::ScriptedFileDialog backend;
    QWidget owner;
    // Declared last and so destroyed first, while the backend and the owner it was given still
    // exist.
    CommonDialog dialog(backend, &owner);
    dialog.CancelError = c.cancel_error;
    dialog.FileName = QStringLiteral("start.txt");
    c.script(backend);
    EXPECT_EQ(dialog.ShowOpen(), c.outcome) << c.what;
    EXPECT_EQ(dialog.FileName, c.file_name) << c.what;
  }
}

// Clicks through a real window on a fake desktop. The desktop is declared before the window, so it
// is there when the window is built and outlives it.
class BrowseTest : public ::testing::Test {
 protected:
  // Table tests call this again to start a case with a fresh window and dialog object. The desktop
  // is not renewed: its recorded requests and boxes run on from case to case.
  void SetUp() override { window_ = std::make_unique<frmQuelm>(desktop_.Services()); }

  // Widgets are found by object name, so the names used in these tests must match those the window
  // gives them.
  QLineEdit* Box(const char* name) const { return window_->findChild<QLineEdit*>(QString::fromLatin1(name)); }
  CommonDialog* Dialog() const { return window_->findChild<CommonDialog*>(QStringLiteral("cdlFOpen")); }
  void BrowseInput() const { window_->findChild<QPushButton*>(QStringLiteral("cmdIBrows"))->click(); }
  void BrowseOutput() const { window_->findChild<QPushButton*>(QStringLiteral("cmdOBrows"))->click(); }
  // Needs at least one dialog to have run, since back() on an empty list is undefined.
  const FileDialogRequest& LastRequest() const { return desktop_.file_dialog.requests.back(); }

  FakeDesktop desktop_;
  std::unique_ptr<frmQuelm> window_;
};

// The output box wins unless it is empty; otherwise the input box's text is cut at its first dot
// and gets ".html".
TEST_F(BrowseTest, SaveDialogStartsWithTheOutputOrTheDerivedName) {
  struct Case {
    QString input;
    QString output;
    QString initial;
  };
  const Case cases[] = {
      {"/data/memo.txt", "", "/data/memo.html"},
      {"memo", "", "memo.html"},
      {"/web.old/memo.txt", "", "/web.html"},  // the first dot of the whole text
      {"/data/memo.txt", "/out/page.htm", "/out/page.htm"},
      {"/data/memo.txt", "  ", "  "},  // blanks are not empty
      {"  ", "", "  .html"},
      {"", "", ""},  // nothing chosen yet: no name
  };
  for (const Case& c : cases) {
    // The last case needs the fresh window: with both boxes empty the dialog object keeps its
    // previous name, which would be "  .html" from the case before.
    SetUp();
    Box("txtIFname")->setText(c.input);
    Box("txtOFname")->setText(c.output);
    // A cancel is enough, as only the name the dialog starts with is checked.
    desktop_.file_dialog.Cancel();
    BrowseOutput();
    EXPECT_EQ(LastRequest().file_name, c.initial) << c.input.toStdString() << " | " << c.output.toStdString();
  }
}

TEST_F(BrowseTest, WithBothBoxesEmptyTheSaveDialogStartsWithTheLastChosenName) {
  desktop_.file_dialog.Accept(QStringLiteral("/data/memo.txt"));
  BrowseInput();
  // Empties the box only; the dialog object that Open and Save share still holds /data/memo.txt.
  Box("txtIFname")->clear();
  desktop_.file_dialog.Cancel();
  BrowseOutput();
  // The kept name is passed on as it is: ".html" is put only on a name derived from the input box.
  EXPECT_EQ(LastRequest().file_name, QStringLiteral("/data/memo.txt"));
  // The Open dialog always starts with the input box's text, even empty.
  desktop_.file_dialog.Cancel();
  BrowseInput();
  EXPECT_EQ(LastRequest().file_name, QString());
}

TEST_F(BrowseTest, ACancelLeavesTheBoxAsItWas) {
  for (const QString& text : {QString(), QStringLiteral("old.txt")}) {
    for (const char* box : {"txtIFname", "txtOFname"}) {
      Box(box)->setText(text);
      // Each operation sets CancelError itself; without it a cancel would
      // come back as an accepted dialog.
      Dialog()->CancelError = false;
      // With both boxes empty the Save dialog keeps this name, so a cancel taken for an acceptance
      // would write it into the output box.
      Dialog()->FileName = QStringLiteral("/left/over.txt");
      desktop_.file_dialog.Cancel();
      // The string_view makes this compare characters; two plain char pointers would be compared
      // by address.
      box == std::string_view("txtIFname") ? BrowseInput() : BrowseOutput();
      EXPECT_EQ(Box(box)->text(), text) << box;
    }
  }
}

TEST_F(BrowseTest, AnAcceptedOrFailedDialogWritesTheBox) {
  struct Case {
    const char* what;
    const char* box;
    std::function<void(testing::ScriptedFileDialog&)> script;
    QString expected;
  };
  const Case cases[] = {
      {"Open accepted", "txtIFname", [](auto& d) { d.Accept(QStringLiteral("/new/path.txt")); }, "/new/path.txt"},
      {"Save accepted", "txtOFname", [](auto& d) { d.Accept(QStringLiteral("/new/page.html")); }, "/new/page.html"},
      // A failure counts as accepted: the box gets the name the dialog held.
      {"Open failed", "txtIFname", [](auto& d) { d.Fail(); }, "/data/memo.txt"},
      {"Save failed", "txtOFname", [](auto& d) { d.Fail(); }, "/data/memo.html"},
      {"Save throws", "txtOFname", [](auto& d) { d.throws = true; }, "/data/memo.html"},
  };
  for (const Case& c : cases) {
    // The fresh window has an empty output box, so a Save dialog starts with /data/memo.html,
    // derived from the input. That is the name a failed Save then writes.
    SetUp();
    Box("txtIFname")->setText(QStringLiteral("/data/memo.txt"));
    c.script(desktop_.file_dialog);
    c.box == std::string_view("txtIFname") ? BrowseInput() : BrowseOutput();
    EXPECT_EQ(Box(c.box)->text(), c.expected) << c.what;
    // The list is not cleared between cases, so this covers all the cases run so far.
    EXPECT_TRUE(desktop_.boxes.shown.empty()) << c.what << ": no failure is shown";
  }
}

// The order Open, Save, Open matters: only the Save command sets the default extension, so the
// first Open has none and the second still has "html". Filter and flags are set by both commands
// and therefore change back.
TEST_F(BrowseTest, EachOperationSetsItsSettingsAndTheDefaultExtensionStays) {
  desktop_.file_dialog.Cancel();
  BrowseInput();
  EXPECT_EQ(LastRequest().mode, Mode::kOpen);
  EXPECT_EQ(LastRequest().name_filters, kOpenNameFilters);
  EXPECT_FALSE(LastRequest().confirm_overwrite);
  EXPECT_EQ(LastRequest().default_suffix, QString()) << "before the first Save dialog";

  desktop_.file_dialog.Cancel();
  BrowseOutput();
  EXPECT_EQ(LastRequest().mode, Mode::kSave);
  EXPECT_EQ(LastRequest().name_filters, kSaveNameFilters);
  EXPECT_TRUE(LastRequest().confirm_overwrite);
  EXPECT_EQ(LastRequest().default_suffix, QStringLiteral("html"));

  desktop_.file_dialog.Cancel();
  BrowseInput();
  EXPECT_EQ(LastRequest().name_filters, kOpenNameFilters);
  EXPECT_FALSE(LastRequest().confirm_overwrite);
  EXPECT_EQ(LastRequest().default_suffix, QStringLiteral("html")) << "kept from the Save dialog";
  // The second Open has cleared the overwrite flag that Save had set.
  EXPECT_EQ(Dialog()->Flags, 0);
}

TEST_F(BrowseTest, ButtonsAndMenuEntriesShareTheOperations) {
  const std::pair<std::function<void()>, Mode> ways[] = {
      {[this] { BrowseInput(); }, Mode::kOpen},
      {[this] { window_->findChild<QAction*>(QStringLiteral("mnuIBrows"))->trigger(); }, Mode::kOpen},
      {[this] { BrowseOutput(); }, Mode::kSave},
      {[this] { window_->findChild<QAction*>(QStringLiteral("mnuOBrows"))->trigger(); }, Mode::kSave},
  };
  for (const auto& [browse, mode] : ways) {
    desktop_.file_dialog.Accept(QStringLiteral("/chosen"));
    browse();
    EXPECT_EQ(LastRequest().mode, mode);
  }
  // Read after the loop, as the button and the menu entry put the same name into a box.
  EXPECT_EQ(Box("txtIFname")->text(), QStringLiteral("/chosen"));
  EXPECT_EQ(Box("txtOFname")->text(), QStringLiteral("/chosen"));
}

// As the user types a name into the dialog's name box.
void Type(QFileDialog* dialog, const QString& name) {
  // The object name Qt gives the name box in its own dialog; a native dialog has no such widget.
  auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  // Ends only this function when it fails; the caller carries on.
  ASSERT_NE(edit, nullptr);
  edit->setText(name);
}

// The real dialog: the settings reach it, and it gives back a full path.
TEST(QtFileDialogTest, TheSettingsReachTheDialog) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(WriteAll(dir.filePath(QStringLiteral("old.html")), "old"));
  // Qt's own dialog instead of the platform's, because the test reads and works its widgets.
  QtFileDialogBackend backend(/*native=*/false);
  QWidget owner;
  CommonDialog dialog(backend, &owner);
  dialog.CancelError = true;
  dialog.DefaultExt = QStringLiteral("html");
  dialog.FileName = dir.filePath(QStringLiteral("memo.html"));
  dialog.Filter = kSaveFilter;
  dialog.Flags = CommonDialog::kOverwritePrompt;

  // Save: "old" gets the default suffix, names an existing file, and the
  // dialog asks first.
  QString asked;
  // Arranged before ShowSave, which blocks: the lambda works on the dialog while it is open.
  AnswerNext<QFileDialog>([&](QFileDialog* d) {
    EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(d->nameFilters(), kSaveNameFilters);
    EXPECT_EQ(d->defaultSuffix(), QStringLiteral("html"));
    EXPECT_FALSE(d->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(d->directory().absolutePath(), dir.path());
    EXPECT_EQ(d->selectedFiles(), QStringList{dir.filePath(QStringLiteral("memo.html"))});
    // The overwrite question opens from within accept, so its answer has to be arranged before
    // accept is invoked below.
    AnswerNext<QMessageBox>([&](QMessageBox* box) {
      asked = box->text();
      box->button(QMessageBox::Yes)->click();
    });
    Type(d, QStringLiteral("old"));
    // Invoked by name because accept is protected in QFileDialog.
    QMetaObject::invokeMethod(d, "accept");  // as the Save or Open button does
  });
  EXPECT_EQ(dialog.ShowSave(), CommonDialog::kAccepted);
  EXPECT_EQ(dialog.FileName, dir.filePath(QStringLiteral("old.html")));
  // Stays empty if no question came, so this also proves that the dialog asked, and asked about
  // the completed name.
  EXPECT_TRUE(asked.contains(QStringLiteral("old.html"))) << asked.toStdString();

  // Open: no question for an existing file; the default suffix stays.
  dialog.Filter = kOpenFilter;
  dialog.Flags = 0;
  // There is no memo.txt in the directory; the dialog still starts with it, and the name typed is
  // that of the existing file.
  dialog.FileName = dir.filePath(QStringLiteral("memo.txt"));
  AnswerNext<QFileDialog>([&](QFileDialog* d) {
    EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(d->nameFilters(), kOpenNameFilters);
    EXPECT_EQ(d->defaultSuffix(), QStringLiteral("html"));
    EXPECT_EQ(d->selectedFiles(), QStringList{dir.filePath(QStringLiteral("memo.txt"))});
    Type(d, QStringLiteral("old.html"));
    QMetaObject::invokeMethod(d, "accept");  // as the Save or Open button does
  });
  EXPECT_EQ(dialog.ShowOpen(), CommonDialog::kAccepted);
  EXPECT_EQ(dialog.FileName, dir.filePath(QStringLiteral("old.html")));

  // CancelError is still true from above, so the cancel is told apart, and FileName keeps the name
  // accepted before it.
  AnswerNext<QFileDialog>([](QFileDialog* d) { d->reject(); });
  EXPECT_EQ(dialog.ShowOpen(), CommonDialog::kCancelled);
  EXPECT_EQ(dialog.FileName, dir.filePath(QStringLiteral("old.html")));
}

}  // namespace
}  // namespace marbrook
